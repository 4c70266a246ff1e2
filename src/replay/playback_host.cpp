// Playing a record back: each call takes the next answer; a program that goes another way is noted
// and carried on as well as the record allows.
#include "replay/playback_host.h"

#include <algorithm>
#include <cmath>

#include "pc/machine.h"

namespace korvanex {
namespace {

// While paused the window is asked to wait this long at a time.
constexpr int64_t PausedWaitMicros = 100000;

// The latest clock reading a playback answers (about 140 years): readings stay where the program's
// own arithmetic on them cannot overflow, whatever a record's steps add up to.
constexpr int64_t PlayedClockLimit = int64_t{1} << 52;

// A reading from its reference and the recorded step, kept between 0 and the limit.
int64_t PlayedClock(int64_t reference, int64_t step) {
  // Both parts are limited before they are added, so the sum stays within 2^53 and cannot
  // overflow.
  const int64_t sum = std::clamp(reference, int64_t{0}, PlayedClockLimit) +
                      std::clamp(step, -PlayedClockLimit, PlayedClockLimit);
  return std::clamp(sum, int64_t{0}, PlayedClockLimit);
}

const char* OpName(ReplayOp op) {
  switch (op) {
    case ReplayOp::Now:
      return "a clock reading";
    case ReplayOp::Wait:
      return "a wait";
    case ReplayOp::Idle:
      return "a key poll";
    case ReplayOp::Today:
      return "a date";
    case ReplayOp::GameBegins:
      return "a game's begin";
    case ReplayOp::GameEnded:
      return "a game's end";
    case ReplayOp::Checkpoint:
      return "a checkpoint";
    default:
      return "a key";
  }
}

}  // namespace

// The initializers follow the order of the members: the reader works on the encoded bytes, so
// eventBytes_ must be set before it.
PlaybackHost::PlaybackHost(ReplayBody body, Options options)
    : body_(std::move(body)),
      options_(options),
      eventBytes_(EncodedEvents(body_)),
      reader_(*eventBytes_) {
  body_.Events.clear();
  // Looks ahead for the record's first date, so that Today has a sensible answer even if the
  // program asks where none is recorded. Dates are packed as decimal digits: 20240315 gives 2024,
  // 3 and 15.
  for (ReplayEventReader scan(*eventBytes_); !scan.AtEnd();) {
    const ReplayEvent event = scan.Next();
    if (event.Op == ReplayOp::Today) {
      lastDate_ = {static_cast<int>(event.Value / 10000), static_cast<int>(event.Value / 100 % 100),
                   static_cast<int>(event.Value % 100)};
      break;
    }
  }
  if (!reader_.AtEnd()) current_ = reader_.Next();
  if (options_.Window && options_.ShowFromGame <= 0) StartShowing();
}

// Must not be called at the end of the record. One event is always decoded ahead, which is what
// lets Peek and AtEnd answer without consuming anything.
ReplayEvent PlaybackHost::Take() {
  ReplayEvent event = std::move(*current_);
  current_.reset();
  if (!reader_.AtEnd()) current_ = reader_.Next();
  return event;
}

void PlaybackHost::CountCall() {
  const int64_t tick = CurrentTick();
  // The tick follows the last answered clock, so the count starts anew only once a reading has
  // moved it on.
  if (tick != callsTick_) {
    callsTick_ = tick;
    callsInTick_ = 0;
  }
  if (++callsInTick_ > PlaybackCallsPerTickLimit) {
    throw ReplayError("the record holds more than " + std::to_string(PlaybackCallsPerTickLimit) +
                      " waits and polls in tick " + std::to_string(tick) +
                      ", more than any run makes");
  }
}

PlaybackHost::~PlaybackHost() {
  if (Keyboard().Listener() == this) Keyboard().SetListener(nullptr);
}

int64_t PlaybackHost::CurrentTick() const {
  return TicksSinceStartAt(body_.StartTimeOfDayMicros, lastNow_);
}

void PlaybackHost::Over() {
  // The flag and the silence come before the hook, since the hook may not return.
  if (!endedByViewer_) playedToEnd_ = true;
  if (showing_ && options_.Window) options_.Window->SpeakerTone(0);
  if (overHook_) overHook_();
  throw PlaybackOver{};
}

void PlaybackHost::Diverge(const std::string& what) {
  // Only the first divergence is kept; later ones may merely follow from it.
  if (!divergence_) divergence_ = Divergence{CurrentTick(), what};
}

int64_t PlaybackHost::NowMicros() {
  if (AtEnd()) Over();
  if (Peek().Op != ReplayOp::Now) {
    // The event is left in place for the call it belongs to, and the clock stands still meanwhile.
    Diverge(std::string("the program read the clock where the record has ") + OpName(Peek().Op));
    return lastNow_;
  }
  // The record holds steps, not absolute times; the reference comes from the last reading and the
  // pending wait target. That target serves one reading and is then dropped.
  lastNow_ = PlayedClock(NowReference(lastNow_, waitTarget_), Take().Value);
  waitTarget_.reset();
  return lastNow_;
}

CalendarDate PlaybackHost::Today() {
  if (AtEnd()) Over();
  if (Peek().Op != ReplayOp::Today) {
    Diverge(std::string("the program asked for the date where the record has ") +
            OpName(Peek().Op));
    return lastDate_;
  }
  const int64_t value = Take().Value;
  lastDate_ = {static_cast<int>(value / 10000), static_cast<int>(value / 100 % 100),
               static_cast<int>(value % 100)};
  // Set only when the record really answered, unlike lastDate_, which may hold the date found by
  // the constructor.
  answeredDate_ = lastDate_;
  return lastDate_;
}

// Also called for games skipped over in TakeWait, so the numbering keeps to the record's games.
void PlaybackHost::CountGame() {
  ++games_;
  if (options_.Window && !showing_ && games_ >= options_.ShowFromGame) StartShowing();
}

void PlaybackHost::GameBegins() {
  if (AtEnd()) Over();
  if (Peek().Op != ReplayOp::GameBegins) {
    Diverge(std::string("a game began where the record has ") + OpName(Peek().Op));
    return;
  }
  Take();
  CountGame();
  if (gameBeginsHook_) gameBeginsHook_(games_);
}

void PlaybackHost::GameEnded() {
  if (AtEnd()) Over();
  if (Peek().Op != ReplayOp::GameEnded) {
    Diverge(std::string("a game ended where the record has ") + OpName(Peek().Op));
    return;
  }
  Take();
  if (gameEndedHook_) gameEndedHook_(games_);
  // A replay kept at a game's end stops right there, where its header was taken.
  if (AtEnd()) Over();
}

void PlaybackHost::CompareCheckpoint(const ReplayEvent& checkpoint) {
  size_t at = 0;
  for (int section = 0; section < StateSectionCount; ++section) {
    // A checkpoint carries hashes only for the sections in its mask, packed together: mask 5 puts
    // Hashes[0] in section 0 and Hashes[1] in section 2. The others keep their earlier expected
    // value.
    if (checkpoint.Mask & (1u << section)) expectedHashes_[section] = checkpoint.Hashes[at++];
  }
  if (mismatch_) return;
  ++checkpointsCompared_;
  auto hashes = StateSectionHashes();
  // The live hashes are cut to the same bits before comparing.
  for (uint32_t& hash : hashes) hash &= CheckpointHashMask;
  if (hashes == expectedHashes_) return;
  CheckpointMismatch mismatch{checkpoint.Value, {}};
  for (int section = 0; section < StateSectionCount; ++section) {
    if (hashes[section] != expectedHashes_[section]) {
      mismatch.Sections.push_back(StateSectionNames[section]);
    }
  }
  mismatch_ = mismatch;
}

// Expects an optional checkpoint, then deliveries, then the wait or poll itself. The checkpoint is
// compared before the keys take effect, and the deliveries are handed back so that the caller can
// pace first.
std::vector<ReplayEvent> PlaybackHost::TakeWait(ReplayOp op) {
  std::vector<ReplayEvent> deliveries;
  CountCall();
  if (!AtEnd() && Peek().Op == ReplayOp::Checkpoint) CompareCheckpoint(Take());
  while (!AtEnd() && Peek().IsDelivery()) deliveries.push_back(Take());
  if (AtEnd()) Over();
  if (Peek().Op == op) {
    Take();
    return deliveries;
  }
  Diverge(std::string("the program made ") + OpName(op) + " where the record has " +
          OpName(Peek().Op));
  // Carried on as well as can be: everything up to the record's next wait or poll is taken.
  while (!AtEnd()) {
    const ReplayEvent event = Take();
    switch (event.Op) {
      case ReplayOp::Wait:
      case ReplayOp::Idle:
        return deliveries;
      case ReplayOp::Now:
        // Skipped readings still move the clock, or later steps would add up from the wrong
        // moment.
        lastNow_ = PlayedClock(NowReference(lastNow_, waitTarget_), event.Value);
        waitTarget_.reset();
        break;
      case ReplayOp::GameBegins:
        CountGame();
        break;
      default:
        if (event.IsDelivery()) deliveries.push_back(event);
        break;
    }
  }
  Over();
}

void PlaybackHost::Deliver(const std::vector<ReplayEvent>& deliveries) {
  KeyboardModel& keyboard = Keyboard();
  for (const ReplayEvent& event : deliveries) {
    const Key key = static_cast<Key>(event.A);
    switch (event.Op) {
      case ReplayOp::KeyDown:
        keyboard.KeyDown(key);
        break;
      case ReplayOp::KeyDownTyped:
        keyboard.KeyDown(key, event.B);
        break;
      case ReplayOp::KeyUp:
        keyboard.KeyUp(key);
        break;
      case ReplayOp::TypeCharacter:
        keyboard.TypeCharacter(event.A);
        break;
      case ReplayOp::SetFlags:
        keyboard.SetFlags(event.A);
        break;
      default:
        break;
    }
  }
}

void PlaybackHost::WaitUntil(int64_t untilMicros, bool) {
  for (const auto& hook : waitHooks_) hook(CurrentTick());
  const std::vector<ReplayEvent> deliveries = TakeWait(ReplayOp::Wait);
  // Set after TakeWait, which may still need the previous target while catching up, and before
  // Pace, which works out the next reading from it.
  waitTarget_ = untilMicros;
  if (showing_) Pace();
  Deliver(deliveries);
}

void PlaybackHost::IdlePoll() {
  for (const auto& hook : waitHooks_) hook(CurrentTick());
  const std::vector<ReplayEvent> deliveries = TakeWait(ReplayOp::Idle);
  if (showing_) Pace();
  // Comes after Pace has taken its listener off the keyboard, so recorded keys go to the game and
  // do not steer the playback.
  Deliver(deliveries);
}

std::optional<int64_t> PlaybackHost::NextRecordedNow() const {
  if (AtEnd() || Peek().Op != ReplayOp::Now) return std::nullopt;
  return NowReference(lastNow_, waitTarget_) + Peek().Value;
}

int64_t PlaybackHost::RealMomentOf(int64_t recordedMicros) const {
  // At speed 2, a moment 2,000,000 recorded microseconds past the base falls 1,000,000 real ones
  // after realBase_.
  const double scaled =
      static_cast<double>(recordedMicros - recordedBase_) / PlaybackSpeeds[speed_];
  return realBase_ + static_cast<int64_t>(std::llround(scaled));
}

// Needed whenever the speed changes or a pause ends. Without it the time already shown would be
// rescaled too: going from 1x to 2x after 10 s would put the playback 5 s behind and make it rush.
void PlaybackHost::Rebase() {
  recordedBase_ = lastNow_;
  realBase_ = options_.Window->NowMicros();
}

void PlaybackHost::StartShowing() {
  showing_ = true;
  Rebase();
  // Sounds the tone the program had already set while nothing was shown.
  options_.Window->SpeakerTone(speakerHz_);
  ViewChanged();
}

void PlaybackHost::Pace() {
  Host& window = *options_.Window;
  const int64_t target = NextRecordedNow().value_or(lastNow_);
  KeyboardModel& keyboard = Keyboard();
  for (;;) {
    const int64_t now = window.NowMicros();
    // Worked out again each round, because a key handled during the wait may have moved the base
    // or the speed.
    const int64_t real = RealMomentOf(target);
    if (!paused_ && now >= real) return;
    // The viewer's keys are listened to only while the window waits; the listener is taken off
    // again on an exception as well.
    keyboard.SetListener(this);
    try {
      window.WaitUntil(paused_ ? now + PausedWaitMicros : real, true);
    } catch (...) {
      keyboard.SetListener(nullptr);
      throw;
    }
    keyboard.SetListener(nullptr);
    // Control only sets the flag; the playback is ended here, once the window's wait has returned
    // and the listener is off.
    if (endedByViewer_) Over();
  }
}

void PlaybackHost::Control(int speedStep, bool pause, bool end) {
  if (end) {
    endedByViewer_ = true;
    return;
  }
  if (pause) {
    paused_ = !paused_;
    options_.Window->SpeakerTone(paused_ ? 0 : speakerHz_);
    if (!paused_) Rebase();
    ViewChanged();
    return;
  }
  // Steps past either end of the speed list change nothing: from index 2 (1x), two steps down
  // reach 0.25x and a third is ignored.
  const int speed = std::clamp(speed_ + speedStep, 0, static_cast<int>(PlaybackSpeeds.size()) - 1);
  if (speed != speed_) {
    speed_ = speed;
    Rebase();
    ViewChanged();
  }
}

bool PlaybackHost::OnKeyDown(Key key, std::optional<uint8_t> typed) {
  // The window keeps Ctrl held once it is being closed: that ends the playback too.
  if (key == Key::Escape || key == Key::LeftCtrl) {
    Control(0, false, true);
  } else if (key == Key::Space) {
    Control(0, true, false);
  } else if (key == Key::Right || key == Key::KpPlus || typed == '+') {
    Control(1, false, false);
  } else if (key == Key::Left || key == Key::KpMinus || typed == '-') {
    Control(-1, false, false);
  }
  return false;
}

bool PlaybackHost::OnTypeCharacter(uint8_t cp437) {
  if (cp437 == '+') Control(1, false, false);
  if (cp437 == '-') Control(-1, false, false);
  return false;
}

void PlaybackHost::SpeakerTone(int hz) {
  // Remembered even while hidden or paused, so that StartShowing and the end of a pause can sound
  // it.
  speakerHz_ = hz;
  if (showing_ && !paused_) options_.Window->SpeakerTone(hz);
}

void PlaybackHost::SpeakerClicks(int count) {
  // Clicks replace a held tone, so none comes back after a pause.
  speakerHz_ = 0;
  if (showing_ && !paused_) options_.Window->SpeakerClicks(count);
}

void PlaybackHost::PresentNow() {
  if (showing_) options_.Window->PresentNow();
}

void PlaybackHost::ExitMessage(std::string_view utf8Line) {
  if (showing_) options_.Window->ExitMessage(utf8Line);
}

}  // namespace korvanex
