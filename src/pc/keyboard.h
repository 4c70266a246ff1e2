// The PC keyboard model both front ends share: physical keys and flags become ReadKey's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace korvanex {

// Physical keys, named by position on a PC keyboard. Values below 0x80 are the set-1 make codes;
// the extended keys (E0-prefixed on a PC) have values of their own above 0x80.
// clang-format off
enum class Key : uint8_t {
  None = 0x00,
  Escape = 0x01,
  Digit1 = 0x02, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Minus = 0x0C, Equals = 0x0D, Backspace = 0x0E, Tab = 0x0F,
  Q = 0x10, W, E, R, T, Y, U, I, O, P,
  LeftBracket = 0x1A, RightBracket = 0x1B, Enter = 0x1C, LeftCtrl = 0x1D,
  A = 0x1E, S, D, F, G, H, J, K, L,
  Semicolon = 0x27, Apostrophe = 0x28, Grave = 0x29, LeftShift = 0x2A, Backslash = 0x2B,
  Z = 0x2C, X, C, V, B, N, M,
  Comma = 0x33, Period = 0x34, Slash = 0x35, RightShift = 0x36, KpMultiply = 0x37,
  LeftAlt = 0x38, Space = 0x39, CapsLock = 0x3A,
  F1 = 0x3B, F2, F3, F4, F5, F6, F7, F8, F9, F10,
  NumLock = 0x45, ScrollLock = 0x46,
  Kp7 = 0x47, Kp8 = 0x48, Kp9 = 0x49, KpMinus = 0x4A, Kp4 = 0x4B, Kp5 = 0x4C, Kp6 = 0x4D,
  KpPlus = 0x4E, Kp1 = 0x4F, Kp2 = 0x50, Kp3 = 0x51, Kp0 = 0x52, KpPeriod = 0x53,
  Iso102 = 0x56,  // the extra key beside the left Shift on European keyboards ("<" on German ones)
  F11 = 0x57, F12 = 0x58,
  // Extended keys.
  KpEnter = 0x81, KpDivide, RightCtrl, RightAlt, Insert, Delete, Home, End, PageUp, PageDown,
  Up, Down, Left, Right,
};
// clang-format on

// Keyboard-flag byte bits.
inline constexpr uint8_t FlagRightShift = 0x01;
inline constexpr uint8_t FlagLeftShift = 0x02;
inline constexpr uint8_t FlagCtrl = 0x04;
inline constexpr uint8_t FlagAlt = 0x08;
inline constexpr uint8_t FlagScrollLock = 0x10;
inline constexpr uint8_t FlagNumLock = 0x20;
inline constexpr uint8_t FlagCapsLock = 0x40;
inline constexpr uint8_t FlagInsert = 0x80;

// One entry of the key buffer, as the PC BIOS keeps it: the character (0 for a key without one) and
// the scan code.
struct KeyEntry {
  uint8_t Character = 0;
  uint8_t ScanCode = 0;
};

// Told of every delivery to a keyboard model before it takes effect (what a recording keeps, and
// what playback holds back from the model). Each answers whether the model may take the delivery.
class KeyDeliveryListener {
 public:
  virtual ~KeyDeliveryListener() = default;
  virtual bool OnKeyDown(Key key, std::optional<uint8_t> typed) = 0;
  virtual bool OnKeyUp(Key key) = 0;
  virtual bool OnTypeCharacter(uint8_t cp437) = 0;
  virtual bool OnSetFlags(uint8_t flags) = 0;
};

class KeyboardModel {
 public:
  static constexpr int BufferCapacity = 15;

  // Back to power-on: no key held, buffer empty, flags 0 (a listener stays).
  void Reset();

  // The listener told of every delivery from now on (null for none); not owned.
  void SetListener(KeyDeliveryListener* listener) { listener_ = listener; }
  KeyDeliveryListener* Listener() const { return listener_; }

  // A physical key went down; a held key calls this again for each repeat. `typed` is the character
  // (code page 437) the desktop's layout gives for this press, or nullopt to use the model's own
  // US layout. Shift, Ctrl and Alt keys and the locks change the flag byte (the locks and Insert
  // toggle on the press, not on repeats); other keys put one entry into the buffer (dropped when it
  // is full).
  // A typed character is taken, with the key's scan code, for the keys of the main block that type
  // characters (letters, digits, punctuation, space), as it is: the model's Caps Lock does not
  // change it. It is not used with Alt (scan codes as on the PC), with Ctrl (control codes; the
  // letter comes from `typed` when that is a letter), for the numeric keypad (which follows the
  // model's Num Lock alone, Shift not inverting it) and for keys without a character. With a typed
  // character, Shift with 1, 2 and 3 gives "!", the double quote and character 21 whatever it is
  // (the German layout's, for which the game's keys are laid out).
  // Alt with keypad digits types the character of that decimal code when Alt comes up.
  void KeyDown(Key key, std::optional<uint8_t> typed = std::nullopt);
  // A physical key came up.
  void KeyUp(Key key);
  // A character typed without a physical key we know of (text from the desktop's layout, also the
  // characters a European layout makes with AltGr, which KeyDown would take as Alt combinations).
  // It is buffered with scan code 0.
  void TypeCharacter(uint8_t cp437);

  // The entry the given key press makes with the current flags (nullopt for keys that only change
  // flags, or give nothing).
  std::optional<KeyEntry> Translate(Key key, std::optional<uint8_t> typed) const;

  // True while a byte is waiting for ReadByte (including the scan code after a 0).
  bool HasByte() const;
  // The next byte: the character, or 0 and on the next call the scan code. Call only when
  // HasByte().
  uint8_t ReadByte();
  // Number of entries in the buffer.
  int BufferedEntries() const;

  uint8_t Flags() const { return flags_; }
  // The program writes the flag byte (the lock bits); held Shift, Ctrl and Alt bits follow the keys
  // again at their next change.
  void SetFlags(uint8_t flags) {
    if (!listener_ || listener_->OnSetFlags(flags)) flags_ = flags;
  }
  bool IsHeld(Key key) const { return held_[static_cast<uint8_t>(key)]; }

  // The PC scan code of a physical key (extended keys share the codes of their keypad twins).
  static uint8_t ScanCodeOf(Key key);

 private:
  void Push(KeyEntry entry);
  void UpdateModifierFlags();
  // Alt with the keypad digits types the character of that decimal code when Alt is let go.
  void ComposeDigit(Key key);
  void FinishComposing();

  std::array<bool, 256> held_{};
  std::array<KeyEntry, BufferCapacity> buffer_{};
  int head_ = 0;
  int count_ = 0;
  std::optional<uint8_t> pendingScanCode_;
  uint8_t flags_ = 0;
  uint8_t composedCode_ = 0;
  bool composing_ = false;
  KeyDeliveryListener* listener_ = nullptr;
};

}  // namespace korvanex
