// Feeds the desktop's key presses, paired with the text its layout typed, into the keyboard model.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "input/focus_change.h"
#include "input/key_map.h"
#include "input/key_repeat.h"
#include "pc/keyboard.h"

namespace korvanex {

// The desktop reports a key going down and, separately and just after, the text it typed. A press
// of a printing key is held back until its text arrives or the batch of events ends, and then
// reaches the model as one key press with its character. Keypad, cursor, function and editing keys
// take the model's own character (so the program's Num Lock bit decides the keypad), and so do
// Ctrl and Alt combinations; the text the desktop makes for those is dropped. Every press that
// reaches the model is handed to the key repeat, which repeats it as the press went in; the
// desktop's own repeats are dropped.
class KeyInput {
 public:
  KeyInput(KeyboardModel& model, KeyRepeat& repeat) : model_(model), repeat_(repeat) {}

  // A key went down. Answers whether input reached the model.
  bool Press(Key key) {
    bool delivered = Flush();
    swallowText_ = false;
    if (key == Key::None) return delivered;
    if (!TakesLayoutCharacter(key) || CtrlOrAltHeld() || DigitWithoutShift(key)) {
      // The desktop may type a digit for a keypad key: that is the model's business.
      KeyDown(key, std::nullopt);
      swallowText_ = true;
      return true;
    }
    pending_ = key;
    return delivered;
  }

  // A key went down that types the model's own character, never the desktop's text (a gamepad's);
  // a keyboard press waiting for its text goes on waiting.
  bool PressOwn(Key key) {
    KeyDown(key, std::nullopt);
    return true;
  }

  // The desktop repeats a held key: dropped, with the text it typed, as the keyboard repeats on
  // its own.
  void DesktopRepeat() {
    Flush();
    swallowText_ = true;
  }

  // A key came up.
  bool Release(Key key) {
    Flush();
    swallowText_ = false;
    if (key == Key::None) return true;
    model_.KeyUp(key);
    repeat_.Released(key);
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
    Key typingKey = Key::None;
    if (model_.IsHeld(Key::RightAlt) && !cp437.empty()) {
      typingKey = pending_.value_or(Key::None);
      pending_.reset();
    }
    bool delivered = false;
    for (uint8_t character : cp437) {
      if (swapCase) character = SwapLetterCase(character);
      if (pending_) {
        KeyDown(*pending_, character);
        pending_.reset();
      } else {
        model_.TypeCharacter(character);
        if (typingKey != Key::None) repeat_.PressedTyping(typingKey, character);
        typingKey = Key::None;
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

  // Every held key comes up and nothing repeats (the window is closing), so that no Shift sticks.
  void ReleaseAll() {
    FlushPending();
    repeat_.Stop();
    ReleaseHeldKeys(model_);
  }

  // A press still waiting for its text goes in now with the model's own character.
  void FlushPending() {
    Flush();
    swallowText_ = false;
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
    KeyDown(*pending_, std::nullopt);
    pending_.reset();
    return true;
  }

  void KeyDown(Key key, std::optional<uint8_t> typed) {
    model_.KeyDown(key, typed);
    repeat_.Pressed(key, typed);
  }

  // The digit row gives its digits by position on every layout (a French one types "&" and
  // accents there without Shift): they start levels and steer the second player.
  bool DigitWithoutShift(Key key) const {
    return key >= Key::Digit1 && key <= Key::Digit0 &&
           (model_.Flags() & (FlagLeftShift | FlagRightShift)) == 0;
  }

  bool CtrlOrAltHeld() const {
    // The right Alt is AltGr on most European layouts: its characters come from the layout.
    return model_.IsHeld(Key::LeftCtrl) || model_.IsHeld(Key::RightCtrl) ||
           model_.IsHeld(Key::LeftAlt);
  }

  KeyboardModel& model_;
  KeyRepeat& repeat_;
  std::optional<Key> pending_;
  bool swallowText_ = false;
};

}  // namespace korvanex
