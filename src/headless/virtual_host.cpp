// The virtual platform: time moves only while the program waits; scripted input comes on time.
#include "headless/virtual_host.h"

#include <algorithm>
#include <limits>

#include "headless/typing.h"
#include "input/focus_change.h"
#include "pc/machine.h"

namespace korvanex {

// Gives the program a clock that moves only inside WaitUntil and IdlePoll, so a run does not
// depend on real time. Scripted events stand in one list sorted by tick, where nextEvent_ parts
// the delivered from the pending. A wait runs the hooks, delivers what is due, then jumps to the
// nearest of its end, the next event, the next key repeat and the next watched tick. The stop tick
// is tested only when the hooks run, and ends the run by an exception thrown through the program.
VirtualHost::VirtualHost() : VirtualHost(Options{}) {}
VirtualHost::VirtualHost(Options options) : options_(options), repeat_(options.Repeat) {}

// The search starts at nextEvent_, so an event for a tick already past goes among the pending ones
// and is delivered at the next chance. upper_bound puts it after others of its tick: a new 5 in 5,
// 5, 9 becomes the third.
void VirtualHost::Schedule(ScriptEvent event) {
  const auto first = events_.begin() + static_cast<std::ptrdiff_t>(nextEvent_);
  const auto place =
      std::upper_bound(first, events_.end(), event.Tick,
                       [](int64_t tick, const ScriptEvent& other) { return tick < other.Tick; });
  events_.insert(place, std::move(event));
  // The cached moment is keyed by index alone, and the event at that index may just have changed.
  nextScriptFor_ = NotWorkedOut;
}

void VirtualHost::ScheduleAll(std::vector<ScriptEvent> events) {
  // One sort and one merge, in the order Schedule one by one gives: by tick, and at one tick as
  // they came.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.Tick < b.Tick; });
  // Kept as an index because the insertion below may move the list and invalidate iterators.
  const size_t before = events_.size();
  events_.insert(events_.end(), std::make_move_iterator(events.begin()),
                 std::make_move_iterator(events.end()));
  // Merges the pending part only, leaving delivered events in place. The merge is stable, so at
  // equal ticks events scheduled earlier stay first.
  std::inplace_merge(events_.begin() + static_cast<std::ptrdiff_t>(nextEvent_),
                     events_.begin() + static_cast<std::ptrdiff_t>(before), events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.Tick < b.Tick; });
  nextScriptFor_ = NotWorkedOut;
}

void VirtualHost::PressAt(int64_t tick, Key key) {
  Schedule({tick, ScriptEvent::Action::Press, key, {}});
}
void VirtualHost::DownAt(int64_t tick, Key key) {
  Schedule({tick, ScriptEvent::Action::Down, key, {}});
}
void VirtualHost::UpAt(int64_t tick, Key key) {
  Schedule({tick, ScriptEvent::Action::Up, key, {}});
}
void VirtualHost::TypeAt(int64_t tick, std::string text) {
  Schedule({tick, ScriptEvent::Action::Type, Key::None, std::move(text)});
}
void VirtualHost::ToggleAt(int64_t tick, Key key) {
  Schedule({tick, ScriptEvent::Action::Toggle, key, {}});
}
void VirtualHost::FocusOutAt(int64_t tick) {
  Schedule({tick, ScriptEvent::Action::FocusOut, Key::None, {}});
}
void VirtualHost::FocusInAt(int64_t tick) {
  Schedule({tick, ScriptEvent::Action::FocusIn, Key::None, {}});
}
// Calling this again replaces the stop tick, while the earlier one stays watched and merely runs
// the hooks there.
void VirtualHost::StopAtTick(int64_t tick) {
  stopTick_ = tick;
  WatchTick(tick);
}
void VirtualHost::WatchTick(int64_t tick) {
  watchedTicks_.insert(std::upper_bound(watchedTicks_.begin(), watchedTicks_.end(), tick), tick);
}
void VirtualHost::OnWait(std::function<void(int64_t)> hook) {
  waitHooks_.push_back(std::move(hook));
}

int64_t VirtualHost::CurrentTick() const {
  // The time starts at 0 and never falls, so the initial -1 forces the first calculation.
  if (tickFor_ != now_) {
    tick_ = TicksSinceStartAt(options_.StartTimeOfDayMicros, now_);
    tickFor_ = now_;
  }
  return tick_;
}

int64_t VirtualHost::TickStartMicros(int64_t tick) const {
  return TickStartMicrosAt(options_.StartTimeOfDayMicros, tick);
}

void VirtualHost::BeginWait() {
  const int64_t tick = CurrentTick();
  // A hook must not add another wait hook, since that could move the vector during this loop.
  for (const auto& hook : waitHooks_) hook(tick);
  if (stopTick_ >= 0 && tick >= stopTick_) throw HeadlessStop{};
}

int64_t VirtualHost::NextWatchedMicros() const {
  // Strictly later ticks only, so a tick whose hooks have just run is not found again, even if it
  // was added twice.
  const auto next = std::upper_bound(watchedTicks_.begin(), watchedTicks_.end(), CurrentTick());
  return next == watchedTicks_.end() ? std::numeric_limits<int64_t>::max() : TickStartMicros(*next);
}

int64_t VirtualHost::NextScriptMicros() const {
  if (nextScriptFor_ != nextEvent_) {
    nextScriptMicros_ = nextEvent_ < events_.size() ? TickStartMicros(events_[nextEvent_].Tick)
                                                    : std::numeric_limits<int64_t>::max();
    nextScriptFor_ = nextEvent_;
  }
  return nextScriptMicros_;
}

int64_t VirtualHost::NextEventMicros() const {
  return std::min(NextScriptMicros(), repeat_.NextRepeatMicros());
}

// Takes the earlier of the next repeat and the next event until both lie ahead of the clock. At
// 600000 with an event at 480000 and a repeat at 500000, the event goes first; both moments are
// read afresh each round because a delivery can start or end a repeat.
bool VirtualHost::DeliverDueEvents() {
  KeyboardModel& keyboard = Keyboard();
  bool delivered = false;
  for (;;) {
    const int64_t repeatAt = repeat_.NextRepeatMicros();
    const int64_t scriptAt = NextScriptMicros();
    if (std::min(repeatAt, scriptAt) > now_) break;
    if (repeatAt <= scriptAt) {
      // A repeat falling due at the very moment of an event comes first.
      repeat_.DeliverDue(keyboard, repeatAt);
    } else {
      repeat_.DeliverDue(keyboard, scriptAt);  // a press of this event counts from its moment
      // Taken out of the list: the keyboard may not schedule, but the event must outlive any
      // growth of the list, and it is not read there again.
      const ScriptEvent event = std::move(events_[nextEvent_]);
      ++nextEvent_;
      Deliver(event);
    }
    delivered = true;
  }
  return delivered;
}

void VirtualHost::Deliver(const ScriptEvent& event) {
  KeyboardModel& keyboard = Keyboard();
  const auto index = static_cast<uint8_t>(event.Physical);
  switch (event.What) {
    case ScriptEvent::Action::Press:
    case ScriptEvent::Action::Toggle:
      if (!focused_) break;
      keyboard.KeyDown(event.Physical);
      repeat_.Pressed(event.Physical, std::nullopt);
      keyboard.KeyUp(event.Physical);
      repeat_.Released(event.Physical);
      break;
    case ScriptEvent::Action::Down:
      // Noted before the focus test, so a key pressed while the window is away is known when focus
      // returns.
      physicallyHeld_[index] = true;
      if (!focused_) break;
      keyboard.KeyDown(event.Physical);
      repeat_.Pressed(event.Physical, std::nullopt);
      break;
    case ScriptEvent::Action::Up:
      physicallyHeld_[index] = false;
      if (!focused_) break;
      keyboard.KeyUp(event.Physical);
      repeat_.Released(event.Physical);
      break;
    case ScriptEvent::Action::Type:
      if (!focused_) break;
      TypeText(keyboard, event.Text);
      repeat_.Stop();  // its keys went down and up again after any held one
      break;
    case ScriptEvent::Action::FocusOut:
      if (!focused_) break;
      focused_ = false;
      KeyboardFocusLost(keyboard, repeat_, options_.PauseOnFocusLoss);
      break;
    case ScriptEvent::Action::FocusIn: {
      if (focused_) break;
      focused_ = true;
      // Built from the desk's state now, not from when focus was lost: with A held at FocusOut,
      // then A released and B pressed, only B is handed over.
      std::vector<Key> held;
      for (int code = 1; code < 256; ++code) {
        if (physicallyHeld_[code]) held.push_back(static_cast<Key>(code));
      }
      KeysHeldAgain(keyboard, held);
      break;
    }
  }
}

// Hooks run and due input is delivered even when the end has already passed. Waiting from 0 to
// 100000 with an event at 30000, the clock first jumps to 30000 and the event is delivered; with
// wakeOnInput the wait returns there, otherwise it goes on to 100000.
void VirtualHost::WaitUntil(int64_t untilMicros, bool wakeOnInput) {
  BeginWait();
  for (;;) {
    if (DeliverDueEvents() && wakeOnInput) return;
    if (now_ >= untilMicros) return;
    const int64_t next = std::min(untilMicros, NextEventMicros());
    // A watched tick inside the wait: the hooks see the program waiting there.
    if (const int64_t watched = NextWatchedMicros(); watched < next && watched > now_) {
      // The end of the wait is unchanged; the next round works out its target anew from here. At
      // the stop tick BeginWait throws instead.
      now_ = watched;
      BeginWait();
      continue;
    }
    now_ = std::max(next, now_);
  }
}

// For programs that poll instead of waiting. Delivered input returns at once with the clock
// unmoved; otherwise a poll costs one millisecond, without which a polling loop would never reach
// its next event.
void VirtualHost::IdlePoll() {
  BeginWait();
  if (DeliverDueEvents()) return;
  now_ += 1000;
  DeliverDueEvents();
}

void VirtualHost::LogSpeaker(SpeakerEvent::Kind kind, int hz) {
  // Microseconds are cut to whole milliseconds, so 1999 is logged as 1.
  if (options_.KeepSpeakerLog) speakerLog_.push_back({now_ / 1000, kind, hz});
}

// Only changes are logged: 440, 440, 0 gives one tone and one off, and an off before any tone
// gives nothing.
void VirtualHost::SpeakerTone(int hz) {
  if (hz == speakerHz_) return;  // retuning to the same pitch changes nothing audible
  speakerHz_ = hz;
  LogSpeaker(hz > 0 ? SpeakerEvent::Kind::Tone : SpeakerEvent::Kind::Off, hz);
}

void VirtualHost::SpeakerClicks(int) {
  // Clicks end the current tone, so the same pitch asked for afterwards counts as a change and is
  // logged again. One call logs one click, whatever the count.
  speakerHz_ = 0;
  LogSpeaker(SpeakerEvent::Kind::Click, 0);
}

void VirtualHost::OnPresent(std::function<void()> hook) {
  presentHooks_.push_back(std::move(hook));
}

void VirtualHost::PresentNow() {
  for (const auto& hook : presentHooks_) hook();
}

void VirtualHost::ExitMessage(std::string_view line) {
  exitMessages_.emplace_back(line);
}

void VirtualHost::Diagnostic(std::string_view line) {
  diagnostics_.emplace_back(line);
}

}  // namespace korvanex
