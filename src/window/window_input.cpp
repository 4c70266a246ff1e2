// The window's events: keys into the keyboard model, fullscreen and screenshot keys, closing,
// focus.
#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "input/focus_change.h"
#include "input/key_map.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "picture/screenshot.h"
#include "window/end_signals.h"
#include "window/window_host.h"

namespace korvanex {

// SDL scancodes are the USB usage codes the key map is written in.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_KP_1 == 89 &&
              SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RALT == 230);

bool WindowHost::PumpEvents() {
  ApplyDesktopLocksOnce();
  bool input = false;
  if (TakeEndSignal()) BeginClosing();
  if (presenter_) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) input = HandleEvent(event) || input;
    input = keys_.EndOfEvents() || input;
    if (!closing_) {
      input = padKeys_.Update(gamepads_.States(), CurrentPlayPhase(), TurnPlayer(), keys_) || input;
    }
    if (pointerHidesMicros_ >= 0 && NowMicros() >= pointerHidesMicros_) HidePointer();
    input = repeat_.DeliverDue(Keyboard(), NowMicros()) || input;
  } else if (!Keyboard().HasByte()) {
    // No display to type into: a key ends the intro so that the program can report it.
    Keyboard().KeyDown(Key::Enter);
    Keyboard().KeyUp(Key::Enter);
    input = true;
  }
  return KeepBossKeyHeld() || input;
}

void WindowHost::ApplyDesktopLocksOnce() {
  // The locks start as the desktop has them; afterwards they are the program's own. This runs at
  // the first wait, after the machine has reset the keyboard for the run, and once more when the
  // window first gets the keyboard (the desktop tells its lock states then). A key can only come
  // after that, so the program has not yet written its own locks.
  if (locksApplied_ || AttachedHost() == nullptr) return;
  locksApplied_ = true;
  if (presenter_) ApplyDesktopLocks();
}

void WindowHost::ApplyDesktopLocks() {
  const SDL_Keymod mods = SDL_GetModState();
  uint8_t flags = Keyboard().Flags() & ~(FlagNumLock | FlagCapsLock | FlagScrollLock);
  if (mods & KMOD_NUM) flags |= FlagNumLock;
  if (mods & KMOD_CAPS) flags |= FlagCapsLock;
  if (mods & KMOD_SCROLL) flags |= FlagScrollLock;
  Keyboard().SetFlags(flags);
}

bool WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      BeginClosing();
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.type == SDL_KEYDOWN && pointerHidesMicros_ >= 0) HidePointer();
      return HandleKey(event);
    case SDL_MOUSEMOTION:
      PointerMoved();
      return false;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      gamepads_.HandleEvent(event);
      return false;
    case SDL_TEXTINPUT: {
      if (closing_) return false;
      const std::string cp437 = Utf8ToCp437(event.text.text);
      const auto* bytes = reinterpret_cast<const uint8_t*>(cp437.data());
      return keys_.Typed({bytes, cp437.size()}, (SDL_GetModState() & KMOD_CAPS) != 0);
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          BeginClosing();
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!focusSeen_ && locksApplied_ && !closing_) ApplyDesktopLocks();
          focusSeen_ = true;
          RegainKeyboard();
          return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          return LoseKeyboard();
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          repaintNeeded_ = true;
          return false;
        default:
          return false;
      }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The textures may have lost their pictures: upload again.
      shown_ = ShownPicture{};
      return false;
    default:
      return false;
  }
}

void WindowHost::HidePointer() {
  SDL_ShowCursor(SDL_DISABLE);
  pointerHidesMicros_ = -1;
}

void WindowHost::PointerMoved() {
  if (pointerHidesMicros_ < 0) SDL_ShowCursor(SDL_ENABLE);
  pointerHidesMicros_ = NowMicros() + PointerShownMicros;
}

void WindowHost::TakeScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::filesystem::path folder = ScreenshotFolder();
  if (const auto file = SaveScreenshot(folder, local)) {
    std::printf("korvanex: screenshot %s\n", file->c_str());
    // In vector mode the picture at the window's own size goes beside it.
    if (const RgbImage vector = presenter_->VectorPicture(); !vector.Pixels.empty()) {
      if (const auto beside = SaveBesideScreenshot(*file, "vector", vector)) {
        std::printf("korvanex: screenshot %s\n", beside->c_str());
      }
    }
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "korvanex: cannot save a screenshot in '%s'\n", folder.c_str());
  }
}

bool WindowHost::LoseKeyboard() {
  if (closing_) return false;
  keys_.FlushPending();
  heldOnReturn_.fill(false);
  KeyboardFocusLost(Keyboard(), repeat_, pauseOnFocusLoss_);
  return true;
}

void WindowHost::RegainKeyboard() {
  if (closing_) return;
  // The desktop tells of the keys held now with presses of its own after this event.
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  std::vector<Key> held;
  for (int usage = 0; usage < count; ++usage) {
    const Key key = KeyFromUsage(usage);
    if (state[usage] == 0 || key == Key::None) continue;
    held.push_back(key);
    heldOnReturn_[static_cast<uint8_t>(key)] = true;
  }
  KeysHeldAgain(Keyboard(), held);
}

bool WindowHost::HandleKey(const SDL_Event& event) {
  const bool down = event.type == SDL_KEYDOWN;
  if (down && holdingMessage_ && !event.key.repeat) keyDuringHold_ = true;
  if (closing_) return false;
  const SDL_Scancode scancode = event.key.keysym.scancode;
  // A press counts from now for the repeat; the desktop's own repeats are dropped.
  repeat_.DeliverDue(Keyboard(), NowMicros());
  // F12 and PrintScreen save the screen and never reach the game.
  if (scancode == SDL_SCANCODE_F12 || scancode == SDL_SCANCODE_PRINTSCREEN) {
    if (down && !event.key.repeat) TakeScreenshot();
    return false;
  }
  // F11 and Alt+Enter switch fullscreen and never reach the game.
  if (scancode == SDL_SCANCODE_F11) {
    if (down && !event.key.repeat) {
      presenter_->ToggleFullscreen();
      HidePointer();
    }
    return false;
  }
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && down && (Keyboard().IsHeld(Key::LeftAlt) || Keyboard().IsHeld(Key::RightAlt))) {
    if (!event.key.repeat) {
      presenter_->ToggleFullscreen();
      HidePointer();
    }
    enterSwallowed_ = true;
    return false;
  }
  if (enter && !down && enterSwallowed_) {
    enterSwallowed_ = false;
    return false;
  }
  if (event.key.repeat) {
    keys_.DesktopRepeat();
    return false;
  }
  const Key key = KeyFromUsage(scancode);
  bool& heldBefore = heldOnReturn_[static_cast<uint8_t>(key)];
  if (heldBefore) {
    // Counted as held since the keyboard came back: its press is not a new one, its release is.
    if (down) return false;
    heldBefore = false;
  }
  return down ? keys_.Press(key) : keys_.Release(key);
}

void WindowHost::BeginClosing() {
  // Closing the window is the boss key: Ctrl held from now on and an Esc whenever the buffer is
  // empty, so whatever the program is doing it goes its normal way out.
  if (closing_) return;
  closing_ = true;
  keys_.ReleaseAll();
  Keyboard().KeyDown(Key::LeftCtrl);
}

bool WindowHost::KeepBossKeyHeld() {
  if (!closing_) return false;
  KeyboardModel& keyboard = Keyboard();
  if ((keyboard.Flags() & FlagCtrl) == 0) {
    // The program wrote the flag byte; the held Ctrl key counts again.
    keyboard.KeyUp(Key::LeftCtrl);
    keyboard.KeyDown(Key::LeftCtrl);
  }
  // One Esc a tick at most: a loop that reads every waiting key must still come to an end.
  const int64_t now = NowMicros();
  if (keyboard.HasByte() || now < nextBossEscMicros_) return false;
  nextBossEscMicros_ = now + BossEscSpacingMicros;
  keyboard.KeyDown(Key::Escape);
  keyboard.KeyUp(Key::Escape);
  return true;
}

}  // namespace korvanex
