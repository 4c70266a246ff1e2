// The PC keyboard model: an enhanced-keyboard BIOS with a US layout, its flag byte and key buffer.
#include "pc/keyboard.h"

namespace korvanex {
namespace {

using Entry = std::optional<KeyEntry>;

constexpr Entry Char(uint8_t character, uint8_t scan) {
  return KeyEntry{character, scan};
}
// A key without a character: 0 and then the scan code.
constexpr Entry Code(uint8_t scan) {
  return KeyEntry{0, scan};
}
constexpr Entry Nothing = std::nullopt;

// What one key gives alone, with Shift, with Ctrl and with Alt.
struct Combinations {
  Entry Plain;
  Entry Shifted;
  Entry Ctrl;
  Entry Alt;
};

// The letter keys: the rows Q..P, A..L and Z..M.
bool IsLetter(Key key) {
  const auto code = static_cast<uint8_t>(key);
  return (code >= 0x10 && code <= 0x19) || (code >= 0x1E && code <= 0x26) ||
         (code >= 0x2C && code <= 0x32);
}

// The lower-case letter a letter key carries on a US keyboard.
uint8_t UsLetter(Key key) {
  static constexpr char Row1[] = "qwertyuiop";
  static constexpr char Row2[] = "asdfghjkl";
  static constexpr char Row3[] = "zxcvbnm";
  const auto code = static_cast<uint8_t>(key);
  if (code >= 0x10 && code <= 0x19) return Row1[code - 0x10];
  if (code >= 0x1E && code <= 0x26) return Row2[code - 0x1E];
  return Row3[code - 0x2C];
}

bool IsAsciiLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The keys of the main block that type a character of the layout: letters, the digit row,
// punctuation, the space bar and the extra key beside the left Shift.
bool IsCharacterKey(Key key) {
  const auto code = static_cast<uint8_t>(key);
  return IsLetter(key) || (code >= 0x02 && code <= 0x0D) || key == Key::LeftBracket ||
         key == Key::RightBracket || (code >= 0x27 && code <= 0x29) || key == Key::Backslash ||
         (code >= 0x33 && code <= 0x35) || key == Key::Space || key == Key::Iso102;
}

// The numeric keypad's number keys, which follow Num Lock.
std::optional<uint8_t> KeypadDigit(Key key) {
  // By scan code from keypad 7 (0x47) to keypad period (0x53); 0 marks the operator keys.
  static constexpr char Digits[] =
      "789\0"
      "456\0"
      "1230.";
  const auto code = static_cast<uint8_t>(key);
  if (code < 0x47 || code > 0x53 || Digits[code - 0x47] == 0) return std::nullopt;
  return static_cast<uint8_t>(Digits[code - 0x47]);
}

// Ctrl with a cursor key of the keypad or the grey block, by scan code.
Entry CtrlCursor(uint8_t scan) {
  // Home, Up, PgUp, (keypad minus), Left, keypad 5, Right, (keypad plus), End, Down, PgDn, Insert,
  // Delete.
  static constexpr uint8_t Codes[] = {119, 141, 132, 0, 115, 143, 116, 0, 117, 145, 118, 146, 147};
  if (scan < 0x47 || scan > 0x53 || Codes[scan - 0x47] == 0) return Nothing;
  return Code(Codes[scan - 0x47]);
}

// Alt with a key of the grey cursor block, by scan code.
Entry AltCursor(uint8_t scan) {
  return Code(static_cast<uint8_t>(scan + 0x50));
}

bool IsGreyCursorKey(Key key) {
  return key >= Key::Insert && key <= Key::Right;
}

// The US layout of every key that is neither a letter, a keypad number nor a grey cursor key.
Combinations UsCombinations(Key key) {
  const uint8_t scan = KeyboardModel::ScanCodeOf(key);
  const auto code = static_cast<uint8_t>(key);
  if (key >= Key::F1 && key <= Key::F10) {
    const auto n = static_cast<uint8_t>(code - 0x3B);
    return {Code(scan), Code(84 + n), Code(94 + n), Code(104 + n)};
  }
  if (key == Key::F11 || key == Key::F12) {
    const auto n = static_cast<uint8_t>(key == Key::F12);
    return {Code(133 + n), Code(135 + n), Code(137 + n), Code(139 + n)};
  }
  if (key >= Key::Digit1 && key <= Key::Digit0) {
    static constexpr char Plain[] = "1234567890";
    static constexpr char Shifted[] = "!@#$%^&*()";
    const int n = code - 0x02;
    Entry ctrl = Nothing;
    if (key == Key::Digit2) ctrl = Code(3);
    if (key == Key::Digit6) ctrl = Char(30, scan);
    return {Char(Plain[n], scan), Char(Shifted[n], scan), ctrl, Code(120 + n)};
  }
  switch (key) {
    case Key::Escape:
      return {Char(27, scan), Char(27, scan), Char(27, scan), Code(scan)};
    case Key::Minus:
      return {Char('-', scan), Char('_', scan), Char(31, scan), Code(130)};
    case Key::Equals:
      return {Char('=', scan), Char('+', scan), Nothing, Code(131)};
    case Key::Backspace:
      return {Char(8, scan), Char(8, scan), Char(127, scan), Code(scan)};
    case Key::Tab:
      return {Char(9, scan), Code(15), Code(148), Code(165)};
    case Key::LeftBracket:
      return {Char('[', scan), Char('{', scan), Char(27, scan), Code(scan)};
    case Key::RightBracket:
      return {Char(']', scan), Char('}', scan), Char(29, scan), Code(scan)};
    case Key::Enter:
      return {Char(13, scan), Char(13, scan), Char(10, scan), Code(scan)};
    case Key::Semicolon:
      return {Char(';', scan), Char(':', scan), Nothing, Code(scan)};
    case Key::Apostrophe:
      return {Char('\'', scan), Char('"', scan), Nothing, Code(scan)};
    case Key::Grave:
      return {Char('`', scan), Char('~', scan), Nothing, Code(scan)};
    case Key::Backslash:
      return {Char('\\', scan), Char('|', scan), Char(28, scan), Code(scan)};
    case Key::Comma:
      return {Char(',', scan), Char('<', scan), Nothing, Code(scan)};
    case Key::Period:
      return {Char('.', scan), Char('>', scan), Nothing, Code(scan)};
    case Key::Slash:
      return {Char('/', scan), Char('?', scan), Nothing, Code(scan)};
    case Key::Space:
      return {Char(' ', scan), Char(' ', scan), Char(' ', scan), Char(' ', scan)};
    case Key::Iso102:
      return {Char('\\', scan), Char('|', scan), Nothing, Nothing};
    case Key::KpMultiply:
      return {Char('*', scan), Char('*', scan), Code(150), Code(55)};
    case Key::KpMinus:
      return {Char('-', scan), Char('-', scan), Code(142), Code(74)};
    case Key::KpPlus:
      return {Char('+', scan), Char('+', scan), Code(144), Code(78)};
    case Key::KpDivide:
      return {Char('/', scan), Char('/', scan), Code(149), Code(164)};
    case Key::KpEnter:
      return {Char(13, scan), Char(13, scan), Char(10, scan), Code(166)};
    default:
      return {};
  }
}

bool IsShiftCtrlAlt(Key key) {
  return key == Key::LeftShift || key == Key::RightShift || key == Key::LeftCtrl ||
         key == Key::RightCtrl || key == Key::LeftAlt || key == Key::RightAlt;
}

// The flag bit a lock key toggles, 0 for other keys.
uint8_t LockBit(Key key) {
  switch (key) {
    case Key::ScrollLock:
      return FlagScrollLock;
    case Key::NumLock:
      return FlagNumLock;
    case Key::CapsLock:
      return FlagCapsLock;
    default:
      return 0;
  }
}

constexpr uint8_t InsertScanCode = 0x52;

}  // namespace

uint8_t KeyboardModel::ScanCodeOf(Key key) {
  switch (key) {
    case Key::KpEnter:
      return 0x1C;
    case Key::KpDivide:
      return 0x35;
    case Key::RightCtrl:
      return 0x1D;
    case Key::RightAlt:
      return 0x38;
    case Key::Insert:
      return 0x52;
    case Key::Delete:
      return 0x53;
    case Key::Home:
      return 0x47;
    case Key::End:
      return 0x4F;
    case Key::PageUp:
      return 0x49;
    case Key::PageDown:
      return 0x51;
    case Key::Up:
      return 0x48;
    case Key::Down:
      return 0x50;
    case Key::Left:
      return 0x4B;
    case Key::Right:
      return 0x4D;
    default:
      return static_cast<uint8_t>(key);
  }
}

void KeyboardModel::Reset() {
  KeyDeliveryListener* const listener = listener_;
  *this = KeyboardModel{};
  listener_ = listener;
}

std::optional<KeyEntry> KeyboardModel::Translate(Key key, std::optional<uint8_t> typed) const {
  if (key == Key::None || IsShiftCtrlAlt(key) || LockBit(key) != 0) return Nothing;
  const bool shift = (flags_ & (FlagLeftShift | FlagRightShift)) != 0;
  const bool ctrl = (flags_ & FlagCtrl) != 0;
  const bool alt = (flags_ & FlagAlt) != 0;
  const uint8_t scan = ScanCodeOf(key);

  // The keypad follows the model's Num Lock alone; Shift does not invert it, so a player can hold
  // Shift for the shield and steer with the keypad digits. Alt with its digits composes a code.
  if (const auto digit = KeypadDigit(key)) {
    if (alt) return Nothing;
    if (ctrl) return CtrlCursor(scan);
    if (flags_ & FlagNumLock) return Char(*digit, scan);
    return Code(scan);
  }
  if (IsGreyCursorKey(key)) {
    if (alt) return AltCursor(scan);
    if (ctrl) return CtrlCursor(scan);
    return Code(scan);
  }

  if (IsLetter(key)) {
    if (alt) return Code(scan);
    const uint8_t letter =
        typed && IsAsciiLetter(*typed) ? static_cast<uint8_t>(*typed | 0x20) : UsLetter(key);
    if (ctrl) return Char(static_cast<uint8_t>(letter - 'a' + 1), scan);
    if (typed) return Char(*typed, scan);
    const bool upper = shift != ((flags_ & FlagCapsLock) != 0);
    return Char(upper ? static_cast<uint8_t>(letter - 0x20) : letter, scan);
  }

  const Combinations us = UsCombinations(key);
  if (alt) return us.Alt;
  if (ctrl) return us.Ctrl;
  // The game's second player keys are laid out for the German layout: Shift with 1, 2 and 3
  // gives "!", the double quote and the section sign whatever the layout, so that those keys steer
  // with the shield held.
  if (shift && key == Key::Digit1) return Char('!', scan);
  if (shift && key == Key::Digit2) return Char('"', scan);
  if (shift && key == Key::Digit3) return Char(0x15, scan);
  if (typed && IsCharacterKey(key)) return Char(*typed, scan);
  return shift ? us.Shifted : us.Plain;
}

void KeyboardModel::KeyDown(Key key, std::optional<uint8_t> typed) {
  if (listener_ && !listener_->OnKeyDown(key, typed)) return;
  const auto index = static_cast<uint8_t>(key);
  const bool repeat = held_[index];
  held_[index] = true;
  if (IsShiftCtrlAlt(key)) {
    if (!repeat && (key == Key::LeftAlt || key == Key::RightAlt) && !(flags_ & FlagAlt)) {
      composing_ = false;
      composedCode_ = 0;
    }
    UpdateModifierFlags();
    return;
  }
  if (const uint8_t lock = LockBit(key)) {
    if (!repeat) flags_ ^= lock;
    return;
  }
  if ((flags_ & FlagAlt) && KeypadDigit(key) && key != Key::KpPeriod) {
    ComposeDigit(key);
    return;
  }
  composing_ = false;
  const auto entry = Translate(key, typed);
  if (!entry) return;
  if (entry->Character == 0 && entry->ScanCode == InsertScanCode) {
    // Insert toggles its flag on the press and does not repeat.
    if (repeat) return;
    flags_ ^= FlagInsert;
  }
  Push(*entry);
}

void KeyboardModel::KeyUp(Key key) {
  if (listener_ && !listener_->OnKeyUp(key)) return;
  held_[static_cast<uint8_t>(key)] = false;
  if (IsShiftCtrlAlt(key)) {
    UpdateModifierFlags();
    if (!(flags_ & FlagAlt)) FinishComposing();
  }
}

void KeyboardModel::TypeCharacter(uint8_t cp437) {
  if (listener_ && !listener_->OnTypeCharacter(cp437)) return;
  Push({cp437, 0});
}

void KeyboardModel::ComposeDigit(Key key) {
  const auto digit = static_cast<uint8_t>(*KeypadDigit(key) - '0');
  composedCode_ = static_cast<uint8_t>(composedCode_ * 10 + digit);
  composing_ = true;
}

void KeyboardModel::FinishComposing() {
  // A composed code of 0 types nothing, as on the PC.
  if (composing_ && composedCode_ != 0) Push({composedCode_, 0});
  composing_ = false;
  composedCode_ = 0;
}

bool KeyboardModel::HasByte() const {
  return pendingScanCode_.has_value() || count_ > 0;
}

uint8_t KeyboardModel::ReadByte() {
  if (pendingScanCode_) {
    const uint8_t scan = *pendingScanCode_;
    pendingScanCode_.reset();
    return scan;
  }
  if (count_ == 0) return 0;
  const KeyEntry entry = buffer_[head_];
  head_ = (head_ + 1) % BufferCapacity;
  --count_;
  if (entry.Character == 0) pendingScanCode_ = entry.ScanCode;
  return entry.Character;
}

int KeyboardModel::BufferedEntries() const {
  return count_;
}

void KeyboardModel::Push(KeyEntry entry) {
  // A full buffer drops the key, as the PC does (with a beep we leave out).
  if (count_ == BufferCapacity) return;
  buffer_[(head_ + count_) % BufferCapacity] = entry;
  ++count_;
}

void KeyboardModel::UpdateModifierFlags() {
  uint8_t held = 0;
  if (IsHeld(Key::RightShift)) held |= FlagRightShift;
  if (IsHeld(Key::LeftShift)) held |= FlagLeftShift;
  if (IsHeld(Key::LeftCtrl) || IsHeld(Key::RightCtrl)) held |= FlagCtrl;
  if (IsHeld(Key::LeftAlt) || IsHeld(Key::RightAlt)) held |= FlagAlt;
  flags_ = static_cast<uint8_t>((flags_ & 0xF0) | held);
}

}  // namespace korvanex
