// Feeds the desktop's key presses, paired with the text its layout typed, into the keyboard model.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "frontend/key_map.h"
#include "shell/keyboard.h"

namespace korvanex {

// The desktop reports a key going down and, separately and just after, the text it typed. A press
// of a printing key is held back until its text arrives or the batch of events ends, and then
// reaches the model as one key press with its character. Keypad, cursor, function and editing keys
// take the model's own character (so the program's Num Lock bit decides the keypad), and so do
// Ctrl and Alt combinations; the text the desktop makes for those is dropped.
class KeyInput {
 public:
  explicit KeyInput(KeyboardModel& model) : model_(model) {}

  // A key went down, or repeats while held. Answers whether input reached the model.
  bool Press(Key key) {
    bool delivered = Flush();
    swallowText_ = false;
    if (key == Key::None) return delivered;
    if (!TakesLayoutCharacter(key)) {
      // The desktop may type a digit for a keypad key: that is the model's business.
      model_.KeyDown(key);
      swallowText_ = true;
      return true;
    }
    if (CtrlOrAltHeld()) {
      model_.KeyDown(key);
      swallowText_ = true;
      return true;
    }
    pending_ = key;
    return delivered;
  }

  // A key came up.
  bool Release(Key key) {
    Flush();
    swallowText_ = false;
    if (key == Key::None) return true;
    model_.KeyUp(key);
    return true;
  }

  // Text the layout typed, in code page 437 (empty when it has no code page 437 character).
  // `desktopCapsLock` is the desktop's Caps Lock as it typed it; the model's own Caps Lock bit
  // counts instead.
  bool Typed(std::span<const uint8_t> cp437, bool desktopCapsLock) {
    if (swallowText_) {
      swallowText_ = false;
      return false;
    }
    const bool swapCase = desktopCapsLock != ((model_.Flags() & FlagCapsLock) != 0);
    // AltGr characters are typed as such: as a key press the model would take them for Alt ones.
    if (model_.IsHeld(Key::RightAlt) && !cp437.empty()) pending_.reset();
    bool delivered = false;
    for (uint8_t character : cp437) {
      if (swapCase) character = SwapLetterCase(character);
      if (pending_) {
        model_.KeyDown(*pending_, character);
        pending_.reset();
      } else {
        model_.TypeCharacter(character);
      }
      delivered = true;
    }
    return Flush() || delivered;
  }

  // The batch of events is over: a press still waiting for its text types the model's own.
  bool EndOfEvents() {
    swallowText_ = false;
    return Flush();
  }

  // Every held key comes up (the window lost the keyboard), so that no Shift sticks.
  void ReleaseAll() {
    Flush();
    swallowText_ = false;
    for (int code = 1; code < 256; ++code) {
      const auto key = static_cast<Key>(code);
      if (model_.IsHeld(key)) model_.KeyUp(key);
    }
  }

  // The letters of code page 437 that have both cases, the other case; any other byte unchanged.
  static uint8_t SwapLetterCase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
    constexpr uint8_t Pairs[][2] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90},
                                    {0x86, 0x8F}, {0x91, 0x92}, {0x87, 0x80}, {0xA4, 0xA5}};
    for (const auto& pair : Pairs) {
      if (c == pair[0]) return pair[1];
      if (c == pair[1]) return pair[0];
    }
    return c;
  }

 private:
  bool Flush() {
    if (!pending_) return false;
    model_.KeyDown(*pending_);
    pending_.reset();
    return true;
  }

  bool CtrlOrAltHeld() const {
    // The right Alt is AltGr on most European layouts: its characters come from the layout.
    return model_.IsHeld(Key::LeftCtrl) || model_.IsHeld(Key::RightCtrl) ||
           model_.IsHeld(Key::LeftAlt);
  }

  KeyboardModel& model_;
  std::optional<Key> pending_;
  bool swallowText_ = false;
};

}  // namespace korvanex
