// The machine under the game in a desktop window: real time, keyboard, screen and speaker.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/gamepad_keys.h"
#include "input/key_input.h"
#include "input/key_repeat.h"
#include "pc/host.h"
#include "pc/text_render.h"
#include "window/audio/audio_output.h"
#include "window/command_line.h"
#include "window/gamepads.h"
#include "window/presenter.h"
#include "window/sdl_handles.h"

union SDL_Event;

namespace korvanex {

class WindowHost : public Host {
 public:
  explicit WindowHost(const WindowOptions& options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // After the program ended: an exit message it wrote stays readable in the window for 3 seconds
  // or until a key.
  void HoldExitMessage();
  // Shows the picture as it stands until a key or the window's close; nothing without a window.
  void HoldUntilKey();
  // The window's title, UTF-8; nothing without a window.
  void SetTitle(const std::string& utf8);
  // Fullscreen or not and the window's size as the player left them; nothing without a window.
  std::optional<WindowPlacement> Placement() const;
  // The player closed the window (the program is on its way out).
  bool Closing() const { return closing_; }

  int64_t NowMicros() override;
  int64_t StartTimeOfDayMicros() override { return startTimeOfDayMicros_; }
  CalendarDate Today() override;
  void WaitUntil(int64_t untilMicros, bool wakeOnInput) override;
  void IdlePoll() override;
  void SpeakerTone(int hz) override;
  void SpeakerClicks(int count) override;
  bool GraphicsAvailable() override { return presenter_ != nullptr; }
  uint32_t ClockSeed() override;
  void ExitMessage(std::string_view utf8Line) override;
  void PresentNow() override;

 private:
  // What the window shows, to tell whether it must be drawn again.
  struct ShownPicture {
    bool Graphics = false;
    uint64_t Version = ~uint64_t{0};
    bool BlinkOn = true;
    bool operator==(const ShownPicture&) const = default;
  };

  // Delivers every waiting event; answers whether input reached the keyboard model.
  bool PumpEvents();
  bool HandleEvent(const SDL_Event& event);
  bool HandleKey(const SDL_Event& event);
  // The window lost the keyboard or was minimised; got the keyboard back (window_input.cpp).
  bool LoseKeyboard();
  void RegainKeyboard();
  // F12 or PrintScreen: the screen as drawn into the pictures folder.
  void TakeScreenshot();
  // The mouse plays no part: its pointer is hidden over the window until it moves, and again a
  // moment after it stopped or at the next key.
  void HidePointer();
  void PointerMoved();
  void BeginClosing();
  bool KeepBossKeyHeld();
  void ApplyDesktopLocksOnce();
  void ApplyDesktopLocks();
  // Sleeps until the deadline or the next event, whichever comes first; handles that event.
  bool SleepUntil(int64_t deadlineMicros);
  // The latest moment the loop must wake for presenting, blinking or sound.
  int64_t NextDuty(int64_t nowMicros) const;
  void PresentIfDue(int64_t nowMicros);
  ShownPicture CurrentPicture(int64_t nowMicros) const;
  bool BlinkMatters() const;

  SdlShutdown shutdown_;  // first, so that it runs last
  SdlSubsystem video_{SDL_INIT_VIDEO};
  std::unique_ptr<Presenter> presenter_;
  std::string noDisplayReason_;  // why there is no presenter
  AudioOutput audio_;
  KeyRepeat repeat_;
  KeyInput keys_;
  bool pauseOnFocusLoss_ = true;
  // Keys found held when the keyboard came back: the desktop's presses for them are not new ones.
  std::array<bool, 256> heldOnReturn_{};
  Gamepads gamepads_;
  GamepadKeys padKeys_;
  // While the pointer shows: when it hides again.
  static constexpr int64_t PointerShownMicros = 2000000;
  int64_t pointerHidesMicros_ = -1;
  std::chrono::steady_clock::time_point start_;
  int64_t startTimeOfDayMicros_ = 0;

  ShownPicture shown_;
  bool repaintNeeded_ = false;
  int64_t lastPresentMicros_ = -1000000;
  int64_t refreshMicros_ = 16667;
  // The text screen's blinking cells as of this text version.
  mutable uint64_t blinkCheckedVersion_ = ~uint64_t{0};
  mutable bool textBlinks_ = false;
  uint64_t idleDrawnVersion_ = 0;
  TextPicture textPicture_;

  bool locksApplied_ = false;
  bool focusSeen_ = false;
  bool closing_ = false;
  // While closing, an Esc is typed whenever the buffer is empty, this far apart.
  static constexpr int64_t BossEscSpacingMicros = 55000;
  int64_t nextBossEscMicros_ = 0;
  bool holdingMessage_ = false;
  bool keyDuringHold_ = false;
  bool exitMessageWritten_ = false;
  bool enterSwallowed_ = false;
};

}  // namespace korvanex
