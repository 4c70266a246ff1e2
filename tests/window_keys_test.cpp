// Tests of the window's keyboard input: physical key mapping and pairing presses with typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_input.h"
#include "input/key_map.h"
#include "pc/keyboard.h"

namespace korvanex {
namespace {

// Turns a literal into raw code page 437 bytes, one per character, so "\x94" becomes the single
// byte 0x94. The text ends at the first zero byte of a literal.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Each test gets a fresh model, repeat and input. Keys go in through input, and what a program
// would read comes out of model through Drain.
class WindowKeyInput : public ::testing::Test {
 protected:
  // Everything the model has buffered, as ReadKey would deliver it.
  std::vector<uint8_t> Drain() {
    // Reading takes the bytes out of the model, so a second call returns only what was buffered
    // since the first.
    std::vector<uint8_t> bytes;
    while (model.HasByte()) bytes.push_back(model.ReadByte());
    return bytes;
  }
  // One batch of events as a desktop sends it: the press, its text, then the end of the batch. The
  // key is not released, so it stays held for the rest of the test unless the test lets go of it.
  void PressTyped(Key key, std::string_view text) {
    input.Press(key);
    const std::vector<uint8_t> bytes = Bytes(text);
    input.Typed(bytes, false);
    input.EndOfEvents();
  }
  // The batch ends before the release because a press without text gets its character only at
  // EndOfEvents.
  void Tap(Key key) {
    input.Press(key);
    input.EndOfEvents();
    input.Release(key);
  }

  // The model and the repeat must be declared before input, which is built from both of them.
  KeyboardModel model;
  KeyRepeat repeat;
  KeyInput input{model, repeat};
};

TEST(WindowKeyMap, MapsPhysicalPositions) {
  struct Case {
    int Usage;
    Key Expected;
  };
  // The numbers are USB HID keyboard usages. The last rows check that an unmapped usage (227),
  // zero, a negative and a far too large number all give Key::None rather than reading outside a
  // table.
  const Case cases[] = {
      {4, Key::A},          {29, Key::Z},         {30, Key::Digit1},     {39, Key::Digit0},
      {40, Key::Enter},     {41, Key::Escape},    {43, Key::Tab},        {44, Key::Space},
      {50, Key::Backslash}, {57, Key::CapsLock},  {68, Key::F11},        {71, Key::ScrollLock},
      {79, Key::Right},     {82, Key::Up},        {83, Key::NumLock},    {87, Key::KpPlus},
      {89, Key::Kp1},       {93, Key::Kp5},       {98, Key::Kp0},        {99, Key::KpPeriod},
      {100, Key::Iso102},   {224, Key::LeftCtrl}, {225, Key::LeftShift}, {229, Key::RightShift},
      {230, Key::RightAlt}, {0, Key::None},       {227, Key::None},      {-5, Key::None},
      {100000, Key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromUsage(c.Usage), c.Expected) << c.Usage;
}

// Keypad digits print too, but they count as false here, since their meaning depends on the
// model's Num Lock.
TEST(WindowKeyMap, OnlyMainBlockPrintingKeysTakeTheLayoutsCharacter) {
  for (Key key : {Key::A, Key::Z, Key::Digit1, Key::Minus, Key::Space, Key::Iso102, Key::Grave,
                  Key::Slash, Key::Backslash, Key::Semicolon}) {
    EXPECT_TRUE(TakesLayoutCharacter(key)) << static_cast<int>(key);
  }
  for (Key key : {Key::Kp1, Key::Kp5, Key::KpPlus, Key::Enter, Key::Escape, Key::Tab, Key::F1,
                  Key::Left, Key::LeftShift, Key::RightShift, Key::LeftCtrl, Key::Backspace,
                  Key::KpMultiply, Key::NumLock}) {
    EXPECT_FALSE(TakesLayoutCharacter(key)) << static_cast<int>(key);
  }
}

TEST_F(WindowKeyInput, TypedCharacterFromTheLayoutGoesWithItsKey) {
  // A German desktop: the key at the US ";" position types "ö" (code page 437: 148).
  PressTyped(Key::Semicolon, "\x94");
  // German layouts swap Y and Z, so the key at the US Z position types "y".
  PressTyped(Key::Z, "y");
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x94, 'y'}));
}

TEST_F(WindowKeyInput, PressWithoutTextTakesTheModelsCharacterAtTheEndOfTheBatch) {
  input.Press(Key::A);
  EXPECT_FALSE(model.HasByte());  // still waiting for its text
  EXPECT_TRUE(input.EndOfEvents());
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'a'}));
}

// With Num Lock off, keypad 4 is the left arrow, an extended key read as two bytes: 0, then scan
// code 75.
TEST_F(WindowKeyInput, KeypadFollowsTheModelsNumLockNotTheDesktopsText) {
  model.SetFlags(FlagNumLock);
  PressTyped(Key::Kp4, "4");
  model.SetFlags(0);
  PressTyped(Key::Kp4, "4");  // the desktop still has its Num Lock on
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'4', 0, 75}));
}

// Shift with 2 gives the double quote and Shift with 3 gives 0x15, the section sign in code page
// 437; the typed "@" and "#" are not used.
TEST_F(WindowKeyInput, ShiftedTopRowDigitsAreGermanWhateverTheLayout) {
  input.Press(Key::LeftShift);
  PressTyped(Key::Digit1, "!");
  PressTyped(Key::Digit2, "@");  // a US desktop
  PressTyped(Key::Digit3, "#");
  input.Release(Key::LeftShift);
  PressTyped(Key::Digit2, "2");
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'!', '"', 0x15, '2'}));
}

TEST_F(WindowKeyInput, TheDigitRowGivesDigitsByPositionOnAFrenchLayout) {
  PressTyped(Key::Digit1, "&");
  PressTyped(Key::Digit2, "\x82");  // "é"
  PressTyped(Key::Digit3, "\"");
  PressTyped(Key::Digit0, "\x85");  // "à"
  input.Press(Key::LeftShift);
  PressTyped(Key::Digit4, "4");  // a French layout's digits come with Shift
  PressTyped(Key::Digit2, "2");  // and Shift with 2 stays the German double quote
  input.Release(Key::LeftShift);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'1', '2', '3', '0', '4', '"'}));
}

// Ctrl+A is control code 1 and Escape stays 27, while Alt+X has no character and reads as 0
// followed by its scan code 0x2D.
TEST_F(WindowKeyInput, CtrlAndAltCombinationsDropTheDesktopsText) {
  input.Press(Key::LeftCtrl);
  PressTyped(Key::A, "a");
  PressTyped(Key::Escape, "");
  input.Release(Key::LeftCtrl);
  input.Press(Key::LeftAlt);
  PressTyped(Key::X, "x");
  input.Release(Key::LeftAlt);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{1, 27, 0, 0x2D}));
}

TEST_F(WindowKeyInput, AltGrCharactersAreTypedAsCharacters) {
  input.Press(Key::RightAlt);
  PressTyped(Key::Q, "@");
  input.Release(Key::RightAlt);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'@'}));
}

// Text that arrives with no press waiting is buffered at once. In "e\x82" the first character
// belongs to the E key and the second follows as a character of its own.
TEST_F(WindowKeyInput, TextWithoutAKeyAndExtraCharactersAreTypedInOrder) {
  const std::vector<uint8_t> composed = Bytes("\x84\x81");
  input.Typed(composed, false);
  PressTyped(Key::E, "e\x82");
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x84, 0x81, 'e', 0x82}));
}

TEST_F(WindowKeyInput, TheProgramsCapsLockCountsNotTheDesktops) {
  // Desktop Caps Lock on, the program's off: the desktop's "A" is typed as "a", and back.
  input.Press(Key::A);
  // The second argument of Typed tells whether the desktop's Caps Lock is on. 0x8E is a capital A
  // umlaut and comes out as the small one, 0x84, so the case is turned beyond ASCII too.
  const std::vector<uint8_t> upper = Bytes("A\x8E");
  input.Typed(upper, true);
  // Set only after the first text has arrived: 'a' and 0x84 must keep the case that the program's
  // state gave them then.
  model.SetFlags(FlagCapsLock);
  input.Press(Key::B);
  const std::vector<uint8_t> lower = Bytes("b");
  input.Typed(lower, false);
  input.EndOfEvents();
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'a', 0x84, 'B'}));
}

TEST_F(WindowKeyInput, TheDesktopsRepeatsAndTheirTextAreDropped) {
  PressTyped(Key::Semicolon, "\x94");
  for (int i = 0; i < 3; ++i) {
    input.DesktopRepeat();
    const std::vector<uint8_t> text = Bytes("\x94");
    input.Typed(text, false);
  }
  input.EndOfEvents();
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x94}));
}

// The output holds one 0x94 and three '@', the press of Q and two repeats. Semicolon is still held
// but adds nothing more, because the later press took over the repeating, and releasing Q does not
// bring it back.
TEST_F(WindowKeyInput, OurOwnRepeatTypesTheLayoutsCharacterOfThePress) {
  repeat.DeliverDue(model, 0);
  PressTyped(Key::Semicolon, "\x94");
  input.Press(Key::RightAlt);
  input.EndOfEvents();
  repeat.DeliverDue(model, 0);
  PressTyped(Key::Q, "@");  // AltGr: the character alone
  repeat.DeliverDue(model, 600000);
  input.Release(Key::Q);
  repeat.DeliverDue(model, 2000000);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{0x94, '@', '@', '@'}));
}

// PressOwn does not wait for text, so 'c' is buffered ahead of 'x' although X went down first.
TEST_F(WindowKeyInput, AGamepadsPressNeverTakesTheKeyboardsText) {
  input.Press(Key::X);  // the keyboard's press, its text still to come
  input.PressOwn(Key::C);
  const std::vector<uint8_t> text = Bytes("x");
  input.Typed(text, false);
  input.EndOfEvents();
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'c', 'x'}));
}

TEST_F(WindowKeyInput, RepeatsGiveOneEntryEachAndAFloodStopsAtTheBufferSize) {
  for (int i = 0; i < 40; ++i) PressTyped(Key::X, "x");
  // This counts entries, not bytes. An "x" is one byte per entry, which is why Drain can be
  // compared with the same number below.
  EXPECT_EQ(model.BufferedEntries(), KeyboardModel::BufferCapacity);
  EXPECT_EQ(Drain(), std::vector<uint8_t>(KeyboardModel::BufferCapacity, 'x'));
}

TEST_F(WindowKeyInput, ReleaseAllLetsGoOfEveryHeldKey) {
  input.Press(Key::LeftShift);
  input.Press(Key::RightCtrl);
  input.Press(Key::Kp8);
  // Ends the batch so that no press is still waiting for its text when the flags are checked.
  input.EndOfEvents();
  EXPECT_NE(model.Flags() & (FlagLeftShift | FlagCtrl), 0);
  input.ReleaseAll();
  EXPECT_EQ(model.Flags() & (FlagLeftShift | FlagRightShift | FlagCtrl | FlagAlt), 0);
  EXPECT_FALSE(model.IsHeld(Key::Kp8));
}

TEST_F(WindowKeyInput, AnyCombinationOfKeysIsHarmless) {
  // Every physical key down in turn, with text, then all released: nothing breaks, the buffer stays
  // within its size.
  const std::vector<uint8_t> text = Bytes("\xFF");
  for (int usage = 0; usage < 256; ++usage) {
    // Many usages map to Key::None, so Press, and Release further down, must also accept that
    // value.
    input.Press(KeyFromUsage(usage));
    input.Typed(text, usage % 2 == 0);
  }
  input.EndOfEvents();
  EXPECT_LE(model.BufferedEntries(), KeyboardModel::BufferCapacity);
  input.ReleaseAll();
  // ReleaseAll has already let go of these keys, so this checks that releasing a key that is not
  // held does no harm.
  for (int usage = 0; usage < 256; ++usage) input.Release(KeyFromUsage(usage));
  // Empties what the loop buffered, so that the 27 below can come only from the new tap and shows
  // that input still works normally.
  Drain();
  Tap(Key::Escape);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{27}));
}

}  // namespace
}  // namespace korvanex
