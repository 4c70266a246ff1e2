// The window's machine: clocks, waiting without spinning, presenting the screen, the speaker.
#include "window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/text_render.h"
#include "picture/text_blink.h"
#include "settings/config.h"
#include "window/display_check.h"

namespace korvanex {
namespace {

// An idle key poll that finds nothing drawn since the last one sleeps this long at most.
constexpr int64_t IdleSleepMicros = 10000;
// How long an exit message stays in the window.
constexpr int64_t ExitMessageMicros = 3000000;

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

WindowHost::WindowHost(const WindowOptions& options)
    : audio_(options.Settings.Mute ? 0 : options.Settings.Volume),
      repeat_(options.Settings.KeyRepeat),
      keys_(Keyboard(), repeat_),
      pauseOnFocusLoss_(options.Settings.PauseOnFocusLoss),
      gamepads_(DefaultConfigFilePath().parent_path() / "gamecontrollerdb.txt"),
      start_(std::chrono::steady_clock::now()) {
  const auto wallNow = std::chrono::system_clock::now();
  const std::tm local = LocalTime(wallNow);
  const auto sinceSecond =
      std::chrono::duration_cast<std::chrono::microseconds>(wallNow.time_since_epoch()) %
      std::chrono::seconds(1);
  startTimeOfDayMicros_ =
      (static_cast<int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000000 +
      sinceSecond.count();
  const char* driver = video_.Ready() ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver != nullptr && ShowsPictures(driver, std::getenv("SDL_VIDEODRIVER"))) {
    presenter_ = Presenter::Open(options);
    if (presenter_) {
      refreshMicros_ = presenter_->RefreshMicros();
      SDL_StartTextInput();
      HidePointer();
    } else {
      noDisplayReason_ = std::string("the window could not be opened: ") + SDL_GetError();
    }
  } else {
    noDisplayReason_ = NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                       video_.Ready() ? "" : SDL_GetError());
  }
}

WindowHost::~WindowHost() = default;

std::optional<WindowPlacement> WindowHost::Placement() const {
  if (!presenter_) return std::nullopt;
  return presenter_->Placement();
}

int64_t WindowHost::NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

CalendarDate WindowHost::Today() {
  const std::tm local = LocalTime(std::chrono::system_clock::now());
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

uint32_t WindowHost::ClockSeed() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

void WindowHost::WaitUntil(int64_t untilMicros, bool wakeOnInput) {
  for (;;) {
    bool input = PumpEvents();
    int64_t now = NowMicros();
    audio_.Pump();
    PresentIfDue(now);
    if (wakeOnInput && input) return;
    if (now >= untilMicros) return;
    input = SleepUntil(std::min(untilMicros, NextDuty(now)));
    if (wakeOnInput && input) {
      PumpEvents();  // the rest of this batch, so a press and its text arrive together
      return;
    }
  }
}

void WindowHost::IdlePoll() {
  PumpEvents();
  const int64_t now = NowMicros();
  audio_.Pump();
  PresentIfDue(now);
  // Nothing drawn since the last poll: the program only waits for a key, so sleep a little.
  const uint64_t drawn = Screen().Version + Text().Version() + (GraphicsActive() ? 1 : 0);
  if (drawn == idleDrawnVersion_) {
    if (SleepUntil(std::min(now + IdleSleepMicros, NextDuty(now)))) PumpEvents();
  }
  idleDrawnVersion_ = drawn;
}

bool WindowHost::SleepUntil(int64_t deadlineMicros) {
  const int64_t now = NowMicros();
  if (deadlineMicros <= now) return false;
  if (!presenter_) {
    std::this_thread::sleep_for(std::chrono::microseconds(deadlineMicros - now));
    return false;
  }
  // SDL waits in whole milliseconds; round up so the loop does not spin in the last one.
  const int timeoutMs = static_cast<int>((deadlineMicros - now + 999) / 1000);
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) return false;
  // Both run: the events still queued behind this one are taken too.
  const bool handled = HandleEvent(event);
  const bool pumped = PumpEvents();
  return handled || pumped;
}

int64_t WindowHost::NextDuty(int64_t nowMicros) const {
  int64_t duty = nowMicros + 1000000;
  if (presenter_) {
    if (repaintNeeded_ || CurrentPicture(nowMicros) != shown_) {
      duty = std::min(duty, lastPresentMicros_ + refreshMicros_);
    }
    if (!GraphicsActive() && BlinkMatters()) duty = std::min(duty, NextBlinkChange(nowMicros));
  }
  duty = std::min(duty, repeat_.NextRepeatMicros());
  if (closing_ && !Keyboard().HasByte()) duty = std::min(duty, nextBossEscMicros_);
  if (pointerHidesMicros_ >= 0) duty = std::min(duty, pointerHidesMicros_);
  return duty;
}

bool WindowHost::BlinkMatters() const {
  const TextScreen& text = Text();
  if (text.Version() != blinkCheckedVersion_) {
    blinkCheckedVersion_ = text.Version();
    textBlinks_ = BlinkShows(text);
  }
  return textBlinks_;
}

WindowHost::ShownPicture WindowHost::CurrentPicture(int64_t nowMicros) const {
  if (GraphicsActive()) return {true, Screen().Version, true};
  const bool blinkOn = !BlinkMatters() || BlinkPhaseOn(nowMicros);
  return {false, Text().Version(), blinkOn};
}

void WindowHost::PresentIfDue(int64_t nowMicros) {
  if (!presenter_) return;
  const ShownPicture picture = CurrentPicture(nowMicros);
  if (picture == shown_ && !repaintNeeded_) return;
  // At most once a display refresh; the wait loop comes back when the time is there.
  if (nowMicros - lastPresentMicros_ < refreshMicros_) return;
  if (picture == shown_) {
    presenter_->Repaint();
  } else if (picture.Graphics) {
    presenter_->ShowGraphics(Screen().Pixels);
  } else {
    textPicture_.Update(Text(), picture.BlinkOn);
    presenter_->ShowText(textPicture_.Image().Pixels);
  }
  shown_ = picture;
  repaintNeeded_ = false;
  lastPresentMicros_ = nowMicros;
}

void WindowHost::PresentNow() {
  // A picture erased again before the next wait: shown at once, whatever the refresh pacing says.
  const int64_t now = NowMicros();
  lastPresentMicros_ = now - refreshMicros_;
  PresentIfDue(now);
}

void WindowHost::SpeakerTone(int hz) {
  audio_.Tone(hz);
}

void WindowHost::SpeakerClicks(int count) {
  audio_.Clicks(count);
}

void WindowHost::ExitMessage(std::string_view utf8Line) {
  std::string line(utf8Line);
  line += '\n';
  // "VGA fehlt !" says what the program saw; this says why.
  if (!presenter_ && utf8Line == "VGA fehlt !") line += "korvanex: " + noDisplayReason_ + '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  exitMessageWritten_ = true;
}

void WindowHost::HoldExitMessage() {
  if (!exitMessageWritten_ || !presenter_ || closing_) return;
  ShowExitLinesAlone();
  holdingMessage_ = true;
  keyDuringHold_ = false;
  const int64_t until = NowMicros() + ExitMessageMicros;
  while (!keyDuringHold_ && !closing_ && NowMicros() < until) WaitUntil(until, true);
  holdingMessage_ = false;
}

}  // namespace korvanex
