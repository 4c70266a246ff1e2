// The browser tab's machine: page time, waits that hand control to the browser, presenting, sound.
#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "picture/text_blink.h"

// clang-format off
EM_JS(void, korvanex_report_exit_line, (const char* line), {
  const text = UTF8ToString(line);
  console.info(text);
  if (Module.onExitLine) Module.onExitLine(text);
});

EM_JS(double, korvanex_wall_clock_millis, (), {
  return Date.now();
});

EM_JS(void, korvanex_store_changed, (), {
  if (Module.saveStore) Module.saveStore();
});
// clang-format on

namespace korvanex {
namespace {

// An idle key poll that finds nothing drawn since the last one sleeps this long at most.
constexpr int64_t IdleSleepMicros = 10000;
// A program that keeps drawing between key polls still hands the browser control this often, so
// that the page takes keys and shows pictures.
constexpr int64_t LongestRunMicros = 8000;
// The browser shows a picture at most once a display refresh.
constexpr int64_t RefreshMicros = 16667;

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

WebHost::WebHost() : startMillis_(emscripten_get_now()), keys_(Keyboard(), repeat_) {
  // The wall clock's time of day with the page clock's fraction of a second.
  const double wallMillis = korvanex_wall_clock_millis();
  const std::tm local = LocalTimeNow();
  startTimeOfDayMicros_ =
      (static_cast<int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000000 +
      static_cast<int64_t>(std::fmod(wallMillis, 1000.0) * 1000);
  SetEventHandlers(true);
}

WebHost::~WebHost() {
  SetEventHandlers(false);
}

int64_t WebHost::NowMicros() {
  return static_cast<int64_t>((emscripten_get_now() - startMillis_) * 1000);
}

CalendarDate WebHost::Today() {
  const std::tm local = LocalTimeNow();
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

uint32_t WebHost::ClockSeed() {
  const auto micros = static_cast<uint64_t>(korvanex_wall_clock_millis() * 1000) ^
                      static_cast<uint64_t>(emscripten_get_now() * 1000);
  return static_cast<uint32_t>(micros ^ (micros >> 32));
}

void WebHost::WaitUntil(int64_t untilMicros, bool wakeOnInput) {
  for (;;) {
    const bool input = DeliverInput();
    const int64_t now = NowMicros();
    audio_.Pump(now);
    PresentIfDue(now);
    if (wakeOnInput && input) return;
    if (now >= untilMicros) return;
    Yield(std::min(untilMicros, NextDuty(now)));
    if (wakeOnInput && !pendingKeys_.empty()) {
      DeliverInput();
      return;
    }
  }
}

void WebHost::IdlePoll() {
  DeliverInput();
  const int64_t now = NowMicros();
  audio_.Pump(now);
  PresentIfDue(now);
  // Nothing drawn since the last poll: the program only waits for a key, so sleep a little.
  const uint64_t drawn = Screen().Version + Text().Version() + (GraphicsActive() ? 1 : 0);
  if (drawn == idleDrawnVersion_) {
    Yield(std::min(now + IdleSleepMicros, NextDuty(now)));
  } else if (now - lastYieldMicros_ >= LongestRunMicros) {
    Yield(now);
  }
  idleDrawnVersion_ = drawn;
  DeliverInput();
}

void WebHost::Yield(int64_t deadlineMicros) {
  const int64_t now = NowMicros();
  // The browser's timers run in whole milliseconds; round up so the loop does not spin in the last
  // one. A deadline that has passed still hands control over once.
  const int64_t waitMicros = std::max<int64_t>(deadlineMicros - now, 0);
  emscripten_sleep(static_cast<unsigned>((waitMicros + 999) / 1000));
  lastYieldMicros_ = NowMicros();
}

int64_t WebHost::NextDuty(int64_t nowMicros) {
  int64_t duty = nowMicros + 1000000;
  if (picture_.Current(nowMicros) != shown_)
    duty = std::min(duty, lastPresentMicros_ + RefreshMicros);
  if (!GraphicsActive() && picture_.TextBlinks()) duty = std::min(duty, NextBlinkChange(nowMicros));
  duty = std::min(duty, repeat_.NextRepeatMicros());
  if (audio_.Busy()) duty = std::min(duty, nowMicros + WebAudio::PumpIntervalMicros);
  return duty;
}

void WebHost::PresentIfDue(int64_t nowMicros) {
  const ShownPicture picture = picture_.Current(nowMicros);
  if (picture == shown_) return;
  if (nowMicros - lastPresentMicros_ < RefreshMicros) return;
  if (picture.Graphics) {
    canvas_.Show(Screen().Pixels, ScreenWidth, ScreenHeight);
  } else {
    textPicture_.Update(Text(), picture.BlinkOn);
    canvas_.Show(textPicture_.Image().Pixels, TextImageWidth, TextImageHeight);
  }
  shown_ = picture;
  lastPresentMicros_ = nowMicros;
}

void WebHost::PresentNow() {
  const int64_t now = NowMicros();
  lastPresentMicros_ = now - RefreshMicros;
  PresentIfDue(now);
}

void WebHost::ShowFinalScreen() {
  PresentNow();
}

void WebHost::SpeakerTone(int hz) {
  audio_.Tone(NowMicros(), hz);
}

void WebHost::SpeakerClicks(int count) {
  audio_.Clicks(NowMicros(), count);
}

void WebHost::ExitMessage(std::string_view utf8Line) {
  const std::string line(utf8Line);
  korvanex_report_exit_line(line.c_str());
}

void WebHost::StoreFileWritten() {
  korvanex_store_changed();
}

}  // namespace korvanex
