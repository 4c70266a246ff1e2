// The virtual platform of the headless runner: virtual time, scripted keys, the speaker log, dumps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/key_repeat.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace korvanex {

// Thrown out of a wait to end a run at its stop tick; RunHeadless catches it (exit status 3).
struct HeadlessStop {};

// One scripted input event, at a tick counted from the program's start. A key held down repeats as
// a PC keyboard repeats it (KeyRepeat); a press goes down and up at once. While the window has
// lost the keyboard (FocusOut until FocusIn) keys only go down and up on the desk: the program gets
// none of them.
struct ScriptEvent {
  enum class Action { Press, Down, Up, Type, Toggle, FocusOut, FocusIn };
  int64_t Tick = 0;
  Action What = Action::Press;
  Key Physical = Key::None;  // Press, Down, Up, Toggle (a lock key)
  std::string Text;          // Type: UTF-8 text, each character typed in turn
};

// One line of the speaker log.
struct SpeakerEvent {
  int64_t Millis = 0;
  enum class Kind { Tone, Off, Click } What = Kind::Off;
  int Hz = 0;
};

class VirtualHost : public Host {
 public:
  struct Options {
    int64_t StartTimeOfDayMicros = int64_t{12} * 3600 * 1000000;  // 12:00:00
    CalendarDate Date{2026, 12, 21};
    uint32_t Seed = 1;
    bool GraphicsAvailable = true;
    // Whether SpeakerLog() keeps the speaker's events (a long game makes many).
    bool KeepSpeakerLog = true;
    KeyRepeatRate Repeat;
    bool PauseOnFocusLoss = true;
  };

  VirtualHost();
  explicit VirtualHost(Options options);

  // Input to deliver when virtual time reaches each event's tick (kept in tick order, stable).
  void Schedule(ScriptEvent event);
  // A whole script at once, in any order (a sort, not an insertion each).
  void ScheduleAll(std::vector<ScriptEvent> events);
  void PressAt(int64_t tick, Key key);
  void DownAt(int64_t tick, Key key);
  void UpAt(int64_t tick, Key key);
  void TypeAt(int64_t tick, std::string utf8Text);
  void ToggleAt(int64_t tick, Key lockKey);
  // The window loses the keyboard, or gets it back.
  void FocusOutAt(int64_t tick);
  void FocusInAt(int64_t tick);
  // The first wait at or after this tick throws HeadlessStop (after the wait hooks ran); a wait
  // that spans the tick stops there.
  void StopAtTick(int64_t tick);
  // Called at every wait with the current tick since start, before time advances (for dumps
  // "at TICK": taken when the program first waits at or after that tick).
  void OnWait(std::function<void(int64_t tick)> hook);
  // A wait that spans this tick pauses at its start to run the hooks, so a dump at TICK shows the
  // screen of a program that is still waiting then.
  void WatchTick(int64_t tick);
  // Called whenever the program asks for the screen to be shown at once (a picture it erases again
  // before it waits).
  void OnPresent(std::function<void()> hook);

  const std::vector<SpeakerEvent>& SpeakerLog() const { return speakerLog_; }
  const std::vector<std::string>& ExitMessages() const { return exitMessages_; }
  // The problems reported for standard error, in order.
  const std::vector<std::string>& Diagnostics() const { return diagnostics_; }
  int64_t CurrentTick() const;
  // The virtual microsecond at which the given tick since start begins (ticks line up with the BIOS
  // counter, which counts from the time of day at start).
  int64_t TickStartMicros(int64_t tick) const;
  // Scripted events not yet delivered.
  size_t PendingEvents() const { return events_.size() - nextEvent_; }

  // Host
  int64_t NowMicros() override { return now_; }
  int64_t StartTimeOfDayMicros() override { return options_.StartTimeOfDayMicros; }
  CalendarDate Today() override { return options_.Date; }
  void WaitUntil(int64_t untilMicros, bool wakeOnInput) override;
  void IdlePoll() override;
  void SpeakerTone(int hz) override;
  void SpeakerClicks(int count) override;
  bool GraphicsAvailable() override { return options_.GraphicsAvailable; }
  uint32_t ClockSeed() override { return options_.Seed; }
  void ExitMessage(std::string_view utf8Line) override;
  void Diagnostic(std::string_view utf8Line) override;
  void PresentNow() override;

 private:
  // Runs the wait hooks and ends the run when the stop tick has come.
  void BeginWait();
  // The start of the first watched tick after the current one (max when none).
  int64_t NextWatchedMicros() const;
  // Delivers every event whose tick has begun and every key repeat that has fallen due, in the
  // order of their moments; true when at least one was delivered.
  bool DeliverDueEvents();
  void Deliver(const ScriptEvent& event);
  // The moment of the next scripted event, and of the next scripted event or key repeat.
  int64_t NextScriptMicros() const;
  int64_t NextEventMicros() const;
  void LogSpeaker(SpeakerEvent::Kind kind, int hz);

  Options options_;
  int64_t now_ = 0;
  std::vector<ScriptEvent> events_;
  size_t nextEvent_ = 0;
  // What the program asks for at every wait, worked out again only when it changes: the tick at
  // now_, and the moment of the event at nextEvent_.
  static constexpr size_t NotWorkedOut = ~size_t{0};
  mutable int64_t tickFor_ = -1;
  mutable int64_t tick_ = 0;
  mutable size_t nextScriptFor_ = NotWorkedOut;
  mutable int64_t nextScriptMicros_ = 0;
  int64_t stopTick_ = -1;
  std::vector<int64_t> watchedTicks_;  // sorted; the stop tick is watched as well
  std::vector<std::function<void(int64_t)>> waitHooks_;
  std::vector<std::function<void()>> presentHooks_;
  std::vector<SpeakerEvent> speakerLog_;
  std::vector<std::string> exitMessages_;
  std::vector<std::string> diagnostics_;
  int speakerHz_ = 0;
  KeyRepeat repeat_;
  bool focused_ = true;
  // The keys down on the desk, whether the program gets them or not.
  std::array<bool, 256> physicallyHeld_{};
};

}  // namespace korvanex
