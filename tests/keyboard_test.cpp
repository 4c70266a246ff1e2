// Tests of the PC keyboard model: key bytes by modifiers and layout, the buffer, the flag byte.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace korvanex {
namespace {

// Reads every waiting byte.
std::vector<int> Drain(KeyboardModel& keyboard) {
  // An extended key adds two neighbouring elements, 0 and then its scan code, because ReadByte
  // hands out one byte per call. Asking HasByte first keeps the loop from reading an empty
  // keyboard.
  std::vector<int> bytes;
  while (keyboard.HasByte()) bytes.push_back(keyboard.ReadByte());
  return bytes;
}

// One table row: the key to press, the state it is pressed in, and the bytes a program should then
// read. The rows fill it by position, so reordering these fields changes the meaning of the
// tables.
struct KeyCase {
  std::string Name;
  Key Pressed;
  // Pressed in this order before the key under test, and still down when the bytes are read.
  std::vector<Key> Held;
  uint8_t Locks = 0;
  // The character the desktop's layout gives for the key. Left empty, the model falls back on its
  // own layout.
  std::optional<uint8_t> Typed;
  // Empty when the key delivers nothing; {0, 72} is an extended key with scan code 72.
  std::vector<int> Bytes;
};

// Test listings name a case by its Name alone.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.Name;
}

class KeyTranslation : public testing::TestWithParam<KeyCase> {};

// Each row gets a fresh model, so no flag or held key leaks from one case into the next.
TEST_P(KeyTranslation, DeliversTheBiosBytes) {
  const KeyCase& c = GetParam();
  KeyboardModel keyboard;
  // SetFlags replaces the whole flag byte. Called after the held keys went down, it would wipe the
  // modifier bits they had just set.
  keyboard.SetFlags(c.Locks);
  for (const Key held : c.Held) keyboard.KeyDown(held);
  keyboard.KeyDown(c.Pressed, c.Typed);
  // The release must add no byte of its own. The keys in Held are not released, so no case here
  // depends on what letting go of Alt does.
  keyboard.KeyUp(c.Pressed);
  EXPECT_EQ(Drain(keyboard), c.Bytes);
}

// GoogleTest wants these names unique within one instantiation and made of letters, digits and
// underscores. A name may come back in another suite, as GermanShiftDigit1 does, because the
// instantiation's prefix tells them apart.
std::string CaseName(const testing::TestParamInfo<KeyCase>& info) {
  return info.param.Name;
}

// The rows put the lock bits straight into the flag byte and press no lock key, so these cases
// don't depend on how the locks toggle.
constexpr uint8_t Num = FlagNumLock;
constexpr uint8_t Caps = FlagCapsLock;
const Key LShift = Key::LeftShift;
const Key RShift = Key::RightShift;
const Key Ctrl = Key::LeftCtrl;
const Key Alt = Key::LeftAlt;

// No row passes a typed character, so this table pins the built-in layout: US apart from Shift+2,
// which gives a double quote, and Shift+3, which gives 21. Caps Lock reverses Shift for letters
// and leaves digits alone. F1 to F10 use a block of ten codes per modifier: plain from 59, Shift
// from 84, Ctrl from 94, Alt from 104, so Ctrl+F10 is 94 + 9 = 103. F11 and F12 have codes of
// their own. Ctrl with a letter gives its place in the alphabet, Z being 26, and Alt goes before
// Ctrl when both are held.
INSTANTIATE_TEST_SUITE_P(
    UsLayout, KeyTranslation,
    testing::Values(KeyCase{"LetterPlain", Key::A, {}, 0, {}, {'a'}},
                    KeyCase{"LetterShift", Key::A, {LShift}, 0, {}, {'A'}},
                    KeyCase{"LetterCapsLock", Key::Q, {}, Caps, {}, {'Q'}},
                    KeyCase{"LetterCapsLockAndShift", Key::Q, {RShift}, Caps, {}, {'q'}},
                    KeyCase{"DigitPlain", Key::Digit7, {}, 0, {}, {'7'}},
                    KeyCase{"DigitShift", Key::Digit4, {LShift}, 0, {}, {'$'}},
                    KeyCase{"GermanShiftDigit1", Key::Digit1, {RShift}, 0, {}, {'!'}},
                    KeyCase{"GermanShiftDigit2", Key::Digit2, {LShift}, 0, {}, {'"'}},
                    KeyCase{"GermanShiftDigit3", Key::Digit3, {LShift}, 0, {}, {21}},
                    KeyCase{"DigitCapsLockKeepsDigit", Key::Digit1, {}, Caps, {}, {'1'}},
                    KeyCase{"PunctuationShift", Key::Semicolon, {RShift}, 0, {}, {':'}},
                    KeyCase{"EqualsShift", Key::Equals, {LShift}, 0, {}, {'+'}},
                    KeyCase{"Enter", Key::Enter, {}, 0, {}, {13}},
                    KeyCase{"Escape", Key::Escape, {}, 0, {}, {27}},
                    KeyCase{"Backspace", Key::Backspace, {}, 0, {}, {8}},
                    KeyCase{"Tab", Key::Tab, {}, 0, {}, {9}},
                    KeyCase{"Space", Key::Space, {}, 0, {}, {32}},
                    KeyCase{"ShiftTab", Key::Tab, {LShift}, 0, {}, {0, 15}},
                    KeyCase{"ArrowUp", Key::Up, {}, 0, {}, {0, 72}},
                    KeyCase{"ArrowLeft", Key::Left, {}, 0, {}, {0, 75}},
                    KeyCase{"ArrowRight", Key::Right, {}, Num, {}, {0, 77}},
                    KeyCase{"ArrowDownWithShift", Key::Down, {LShift}, 0, {}, {0, 80}},
                    KeyCase{"Home", Key::Home, {}, 0, {}, {0, 71}},
                    KeyCase{"End", Key::End, {}, 0, {}, {0, 79}},
                    KeyCase{"PageUp", Key::PageUp, {}, 0, {}, {0, 73}},
                    KeyCase{"PageDown", Key::PageDown, {}, 0, {}, {0, 81}},
                    KeyCase{"Delete", Key::Delete, {}, 0, {}, {0, 83}},
                    KeyCase{"F1", Key::F1, {}, 0, {}, {0, 59}},
                    KeyCase{"F10", Key::F10, {}, 0, {}, {0, 68}},
                    KeyCase{"ShiftF1", Key::F1, {LShift}, 0, {}, {0, 84}},
                    KeyCase{"CtrlF10", Key::F10, {Ctrl}, 0, {}, {0, 103}},
                    KeyCase{"AltF1", Key::F1, {Alt}, 0, {}, {0, 104}},
                    KeyCase{"F11", Key::F11, {}, 0, {}, {0, 133}},
                    KeyCase{"ShiftF12", Key::F12, {RShift}, 0, {}, {0, 136}},
                    KeyCase{"CtrlF11", Key::F11, {Ctrl}, 0, {}, {0, 137}},
                    KeyCase{"AltF12", Key::F12, {Key::RightAlt}, 0, {}, {0, 140}},
                    KeyCase{"AltDigit1", Key::Digit1, {Alt}, 0, {}, {0, 120}},
                    KeyCase{"AltDigit8", Key::Digit8, {Alt}, 0, {}, {0, 127}},
                    KeyCase{"AltDigit0", Key::Digit0, {Alt}, 0, {}, {0, 129}},
                    KeyCase{"AltMinus", Key::Minus, {Alt}, 0, {}, {0, 130}},
                    KeyCase{"AltEquals", Key::Equals, {Alt}, 0, {}, {0, 131}},
                    KeyCase{"AltLetter", Key::X, {Alt}, 0, {}, {0, 0x2D}},
                    KeyCase{"AltBackspace", Key::Backspace, {Alt}, 0, {}, {0, 14}},
                    KeyCase{"AltWinsOverCtrl", Key::A, {Ctrl, Alt}, 0, {}, {0, 0x1E}},
                    KeyCase{"CtrlLetterA", Key::A, {Ctrl}, 0, {}, {1}},
                    KeyCase{"CtrlLetterZWithShift", Key::Z, {Key::RightCtrl, LShift}, 0, {}, {26}},
                    KeyCase{"CtrlLeftBracket", Key::LeftBracket, {Ctrl}, 0, {}, {27}},
                    KeyCase{"CtrlBackslash", Key::Backslash, {Ctrl}, 0, {}, {28}},
                    KeyCase{"CtrlRightBracket", Key::RightBracket, {Ctrl}, 0, {}, {29}},
                    KeyCase{"CtrlDigit2", Key::Digit2, {Ctrl}, 0, {}, {0, 3}},
                    KeyCase{"CtrlDigit5Nothing", Key::Digit5, {Ctrl}, 0, {}, {}},
                    KeyCase{"CtrlEnter", Key::Enter, {Ctrl}, 0, {}, {10}},
                    KeyCase{"CtrlLeft", Key::Left, {Ctrl}, 0, {}, {0, 115}},
                    KeyCase{"CtrlRight", Key::Right, {Ctrl}, 0, {}, {0, 116}},
                    KeyCase{"CtrlEnd", Key::End, {Ctrl}, 0, {}, {0, 117}},
                    KeyCase{"CtrlPageDown", Key::PageDown, {Ctrl}, 0, {}, {0, 118}},
                    KeyCase{"CtrlHome", Key::Home, {Ctrl}, 0, {}, {0, 119}},
                    KeyCase{"CtrlPageUp", Key::PageUp, {Ctrl}, 0, {}, {0, 132}},
                    KeyCase{"AltLeft", Key::Left, {Alt}, 0, {}, {0, 155}},
                    KeyCase{"CtrlEscape", Key::Escape, {Ctrl}, 0, {}, {27}},
                    KeyCase{"Insert", Key::Insert, {}, 0, {}, {0, 82}},
                    KeyCase{"ModifierAloneGivesNothing", Key::LeftShift, {}, 0, {}, {}},
                    KeyCase{"LockKeyGivesNothing", Key::CapsLock, {}, 0, {}, {}}),
    CaseName);

// Num Lock alone chooses between digit and cursor code: Shift changes neither the '8' with the
// lock on nor the 72 with it off. Ctrl goes before the lock, so Ctrl+4 gives 115, the code of
// Ctrl+Left. A typed character has no say here, which keeps the period key a period on a layout
// that puts a comma there.
INSTANTIATE_TEST_SUITE_P(
    Keypad, KeyTranslation,
    testing::Values(KeyCase{"DigitWithNumLock", Key::Kp4, {}, Num, {}, {'4'}},
                    KeyCase{"ZeroWithNumLock", Key::Kp0, {}, Num, {}, {'0'}},
                    KeyCase{"PeriodWithNumLock", Key::KpPeriod, {}, Num, {}, {'.'}},
                    KeyCase{"ShiftDoesNotInvertNumLockOn", Key::Kp8, {LShift}, Num, {}, {'8'}},
                    KeyCase{"RightShiftDoesNotInvertNumLockOn", Key::Kp6, {RShift}, Num, {}, {'6'}},
                    KeyCase{"CursorWithoutNumLock", Key::Kp4, {}, 0, {}, {0, 75}},
                    KeyCase{"FiveWithoutNumLock", Key::Kp5, {}, 0, {}, {0, 76}},
                    KeyCase{"HomeWithoutNumLock", Key::Kp7, {}, 0, {}, {0, 71}},
                    KeyCase{"DeleteWithoutNumLock", Key::KpPeriod, {}, 0, {}, {0, 83}},
                    KeyCase{"ShiftDoesNotInvertNumLockOff", Key::Kp8, {LShift}, 0, {}, {0, 72}},
                    KeyCase{"TypedCharacterIgnored", Key::Kp1, {}, Num, uint8_t{'x'}, {'1'}},
                    KeyCase{
                        "TypedCommaIgnoredForPeriod", Key::KpPeriod, {}, Num, uint8_t{','}, {'.'}},
                    KeyCase{"CtrlFour", Key::Kp4, {Ctrl}, Num, {}, {0, 115}},
                    KeyCase{"Plus", Key::KpPlus, {}, Num, {}, {'+'}},
                    KeyCase{"PlusWithoutNumLock", Key::KpPlus, {}, 0, {}, {'+'}},
                    KeyCase{"Minus", Key::KpMinus, {}, 0, {}, {'-'}},
                    KeyCase{"Multiply", Key::KpMultiply, {}, 0, {}, {'*'}},
                    KeyCase{"Divide", Key::KpDivide, {}, 0, {}, {'/'}},
                    KeyCase{"Enter", Key::KpEnter, {}, 0, {}, {13}}),
    CaseName);

// A typed character normally replaces the built-in one, and these rows mark the exceptions.
// Shift+2 and Shift+3 stay 34 and 21 even when the layout says '@' or '#'. Alt combinations,
// arrows and Shift+Tab keep their scan codes. Ctrl follows a typed letter, so 'z' on the Y key
// gives 26 and not 25, but a typed 0x81 is no such letter and the bracket key keeps its 27.
INSTANTIATE_TEST_SUITE_P(
    DesktopLayout, KeyTranslation,
    testing::Values(
        KeyCase{"UmlautA", Key::Apostrophe, {}, 0, uint8_t{0x84}, {132}},
        KeyCase{"SharpS", Key::Minus, {}, 0, uint8_t{0xE1}, {0xE1}},
        KeyCase{"GermanZOnTheYKey", Key::Y, {}, 0, uint8_t{'z'}, {'z'}},
        KeyCase{"GermanShiftDigit1", Key::Digit1, {LShift}, 0, uint8_t{'!'}, {33}},
        KeyCase{"GermanShiftDigit2", Key::Digit2, {LShift}, 0, uint8_t{'"'}, {34}},
        KeyCase{"GermanShiftDigit3", Key::Digit3, {LShift}, 0, uint8_t{0x15}, {21}},
        KeyCase{"UsShiftDigit2GivesQuote", Key::Digit2, {LShift}, 0, uint8_t{'@'}, {34}},
        KeyCase{"UsShiftDigit3GivesSection", Key::Digit3, {RShift}, 0, uint8_t{'#'}, {21}},
        KeyCase{"ShiftDigit4FromLayout", Key::Digit4, {LShift}, 0, uint8_t{'$'}, {'$'}},
        KeyCase{"CtrlLetterFromTypedLetter", Key::Y, {Ctrl}, 0, uint8_t{'z'}, {26}},
        KeyCase{"CtrlNonLetterKeepsControlCode", Key::LeftBracket, {Ctrl}, 0, uint8_t{0x81}, {27}},
        KeyCase{"AltIgnoresTyped", Key::Digit1, {Alt}, 0, uint8_t{'1'}, {0, 120}},
        KeyCase{"AltLetterIgnoresTyped", Key::Q, {Alt}, 0, uint8_t{'@'}, {0, 0x10}},
        KeyCase{"ArrowIgnoresTyped", Key::Left, {}, 0, uint8_t{'4'}, {0, 75}},
        KeyCase{"ShiftTabIgnoresTyped", Key::Tab, {LShift}, 0, uint8_t{9}, {0, 15}},
        KeyCase{"ExtraKeyLessThan", Key::Iso102, {}, 0, uint8_t{'<'}, {'<'}}),
    CaseName);

// Reading bytes would show just the character, so the test asks Translate for the whole entry. The
// character comes from the layout while the scan code stays that of the key's position.
TEST(KeyboardModel, TypedCharacterKeepsThePhysicalScanCode) {
  KeyboardModel keyboard;
  const auto entry = keyboard.Translate(Key::Semicolon, uint8_t{0x94});
  // Stops the test here if there is no entry, since the next lines dereference it.
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Character, 0x94);
  EXPECT_EQ(entry->ScanCode, 0x27);
}

// Repeated presses without a release count as key repeats, and each one takes an entry.
TEST(KeyboardModel, BufferHoldsFifteenEntriesAndDropsTheRest) {
  KeyboardModel keyboard;
  // The sixteenth press is a B, so the result tells which end loses: fifteen 'a' bytes mean the
  // newest key was dropped and no older one overwritten.
  for (int i = 0; i < 16; ++i) keyboard.KeyDown(i == 15 ? Key::B : Key::A);
  EXPECT_EQ(keyboard.BufferedEntries(), 15);
  const std::vector<int> bytes = Drain(keyboard);
  EXPECT_EQ(bytes, std::vector<int>(15, 'a'));
  // Reading frees room again, and the ring keeps the order.
  keyboard.KeyDown(Key::Left);
  // A two-byte key followed by a one-byte key shows that entries leave in the order they came,
  // after the full buffer has been emptied.
  keyboard.KeyDown(Key::C);
  EXPECT_EQ(Drain(keyboard), (std::vector<int>{0, 75, 'c'}));
}

// An extended key is one entry but two reads. The first read takes the entry out of the buffer and
// leaves its scan code pending.
TEST(KeyboardModel, ScanCodeCountsAsWaitingUntilRead) {
  KeyboardModel keyboard;
  keyboard.KeyDown(Key::F3);
  EXPECT_EQ(keyboard.ReadByte(), 0);
  EXPECT_EQ(keyboard.BufferedEntries(), 0);
  // HasByte must count the pending scan code although the buffer is empty. A program that stopped
  // here would later take the 61 of F3 for a '=' key.
  EXPECT_TRUE(keyboard.HasByte());
  EXPECT_EQ(keyboard.ReadByte(), 61);
  EXPECT_FALSE(keyboard.HasByte());
}

// The Shift keys have a bit each, while both Ctrl keys share one. A shared bit may clear only when
// neither of its keys is down, so the model has to track the keys themselves and not just the
// byte.
TEST(KeyboardModel, HeldKeysSetAndClearTheirFlagBits) {
  KeyboardModel keyboard;
  keyboard.KeyDown(Key::RightShift);
  EXPECT_EQ(keyboard.Flags(), FlagRightShift);
  keyboard.KeyDown(Key::LeftShift);
  keyboard.KeyDown(Key::LeftCtrl);
  keyboard.KeyDown(Key::RightCtrl);
  keyboard.KeyDown(Key::RightAlt);
  EXPECT_EQ(keyboard.Flags(), FlagRightShift | FlagLeftShift | FlagCtrl | FlagAlt);
  keyboard.KeyUp(Key::LeftCtrl);
  EXPECT_EQ(keyboard.Flags() & FlagCtrl, FlagCtrl) << "the right Ctrl is still held";
  keyboard.KeyUp(Key::RightCtrl);
  keyboard.KeyUp(Key::RightShift);
  keyboard.KeyUp(Key::RightAlt);
  EXPECT_EQ(keyboard.Flags(), FlagLeftShift);
  // None of these modifiers buffers anything, and letting go of Alt without keypad digits types
  // nothing.
  EXPECT_FALSE(keyboard.HasByte());
}

// A second press with no release between is a repeat and must not toggle, or holding Num Lock
// would make it flicker. The release changes nothing but arms the next press, which turns the bit
// off again.
TEST(KeyboardModel, LockKeysToggleOnPressNotOnRepeat) {
  KeyboardModel keyboard;
  keyboard.KeyDown(Key::NumLock);
  keyboard.KeyDown(Key::NumLock);  // repeat while held
  EXPECT_EQ(keyboard.Flags(), FlagNumLock);
  keyboard.KeyUp(Key::NumLock);
  keyboard.KeyDown(Key::NumLock);
  keyboard.KeyUp(Key::NumLock);
  EXPECT_EQ(keyboard.Flags(), 0);
  keyboard.KeyDown(Key::ScrollLock);
  keyboard.KeyDown(Key::CapsLock);
  EXPECT_EQ(keyboard.Flags(), FlagScrollLock | FlagCapsLock);
  EXPECT_FALSE(keyboard.HasByte());
}

// Insert acts both as a toggle and as a key with a code. Its repeat is swallowed whole, so two
// presses leave one flag change and one {0, 82}, unlike a letter, whose repeats fill the buffer.
TEST(KeyboardModel, InsertTogglesItsFlagAndBuffersItsCode) {
  KeyboardModel keyboard;
  keyboard.KeyDown(Key::Insert);
  keyboard.KeyDown(Key::Insert);  // held: no repeat
  EXPECT_EQ(keyboard.Flags(), FlagInsert);
  EXPECT_EQ(Drain(keyboard), (std::vector<int>{0, 82}));
  keyboard.KeyUp(Key::Insert);
  keyboard.KeyDown(Key::Kp0);  // keypad 0 without Num Lock is Insert too
  EXPECT_EQ(keyboard.Flags(), 0);
  EXPECT_EQ(Drain(keyboard), (std::vector<int>{0, 82}));
}

// The flag byte and the set of held keys are separate state. A program may overwrite the byte, but
// that releases no key.
TEST(KeyboardModel, ProgramWritesTheFlagByte) {
  KeyboardModel keyboard;
  keyboard.KeyDown(Key::LeftCtrl);
  // Reading the byte first keeps the Ctrl bit through the write. The cast is needed because the
  // bit operators widen to int.
  keyboard.SetFlags(static_cast<uint8_t>((keyboard.Flags() | FlagNumLock) & ~FlagCapsLock));
  EXPECT_EQ(keyboard.Flags(), FlagCtrl | FlagNumLock);
  // Num Lock is now on, yet the result is 116, the code of Ctrl+Right, and not the digit 6.
  keyboard.KeyDown(Key::Kp6);
  EXPECT_EQ(Drain(keyboard), (std::vector<int>{0, 116})) << "Ctrl still counts";
  // Writing only the lock bits drops the Ctrl bit until the held keys change again.
  keyboard.SetFlags(FlagInsert);
  EXPECT_EQ(keyboard.Flags(), FlagInsert);
  // A modifier change rebuilds the modifier bits from the keys that are down, so Ctrl comes back
  // together with Shift. The Insert bit is no held key's bit and survives.
  keyboard.KeyDown(Key::LeftShift);
  EXPECT_EQ(keyboard.Flags(), FlagInsert | FlagCtrl | FlagLeftShift);
  keyboard.KeyUp(Key::LeftShift);
  keyboard.KeyUp(Key::LeftCtrl);
  EXPECT_EQ(keyboard.Flags(), FlagInsert);
}

// While Alt is down, keypad digits are collected as a decimal number and not buffered: 1, then 1 *
// 10 + 3 = 13, then 13 * 10 + 2 = 132. The release delivers that character as a single byte.
TEST(KeyboardModel, AltWithKeypadDigitsTypesTheCodeOnRelease) {
  KeyboardModel keyboard;
  keyboard.KeyDown(Key::LeftAlt);
  keyboard.KeyDown(Key::Kp1);
  keyboard.KeyDown(Key::Kp3);
  keyboard.KeyDown(Key::Kp2);
  EXPECT_FALSE(keyboard.HasByte());
  keyboard.KeyUp(Key::LeftAlt);
  EXPECT_EQ(Drain(keyboard), (std::vector<int>{132}));
  // Alt alone, or a composed 0, types nothing.
  keyboard.KeyDown(Key::LeftAlt);
  keyboard.KeyUp(Key::LeftAlt);
  // Either Alt key can start a code. A composed 0 ends like no digits at all, so no stray 0 is
  // left to be read as the start of an extended key.
  keyboard.KeyDown(Key::RightAlt);
  keyboard.KeyDown(Key::Kp0);
  keyboard.KeyUp(Key::RightAlt);
  EXPECT_FALSE(keyboard.HasByte());
}

// Puts in a character with no key behind it. One byte comes out, with no scan code after it.
TEST(KeyboardModel, TypedCharacterHasNoScanCode) {
  KeyboardModel keyboard;
  keyboard.TypeCharacter(0x81);
  EXPECT_EQ(Drain(keyboard), (std::vector<int>{0x81}));
}

// Leaves something of each kind behind before the reset: a held key, a lock bit and a half-read
// key.
TEST(KeyboardModel, ResetForgetsEverything) {
  KeyboardModel keyboard;
  keyboard.KeyDown(Key::LeftShift);
  keyboard.KeyDown(Key::CapsLock);
  keyboard.KeyDown(Key::F1);
  // Takes just the leading 0 of Shift+F1, so its scan code 84 is pending and the reset has to drop
  // that too.
  keyboard.ReadByte();
  keyboard.Reset();
  EXPECT_EQ(keyboard.Flags(), 0);
  EXPECT_FALSE(keyboard.HasByte());
  EXPECT_FALSE(keyboard.IsHeld(Key::LeftShift));
}

}  // namespace
}  // namespace korvanex
