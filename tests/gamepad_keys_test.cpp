// Gamepads as keys: each control's key for both players, the title's level choice, who plays.
#include "input/gamepad_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvanex {
namespace {

using C = PadControl;

class GamepadKeysTest : public ::testing::Test {
 protected:
  // With Num Lock on, the keypad keys type digits, which is why the tests expect '6' and '8' from
  // movement controls.
  GamepadKeysTest() { model.SetFlags(FlagNumLock); }

  std::vector<uint8_t> Drain() {
    // Reading takes the bytes out, so a later Drain sees only what was typed since.
    std::vector<uint8_t> bytes;
    while (model.HasByte()) bytes.push_back(model.ReadByte());
    return bytes;
  }
  // An empty optional is a pad that is not plugged in, while PadControls{} is one with nothing
  // held. The difference decides which player the other pad plays.
  void Set(std::optional<PadControls> first, std::optional<PadControls> second = std::nullopt,
           PlayPhase phase = PlayPhase::TurnRunning, int turnPlayer = 0) {
    pads.Update({first, second}, phase, turnPlayer, input);
  }

  KeyboardModel model;
  KeyRepeat repeat;
  // Built from model and repeat, so it has to be declared after them.
  KeyInput input{model, repeat};
  GamepadKeys pads;
};

TEST(PadKeysInPlay, EachControlIsTheKeyItStandsForForBothPlayers) {
  struct Case {
    PadControl Control;
    Key Player1;
    Key Player2;
  };
  const Case cases[] = {
      {C::Left, Key::Kp4, Key::Digit1},
      {C::Right, Key::Kp6, Key::Digit3},
      {C::Up, Key::Kp8, Key::Digit2},
      {C::A, Key::Kp8, Key::Digit2},
      {C::B, Key::Space, Key::C},
      {C::X, Key::KpPlus, Key::B},
      {C::Shoulder, Key::RightShift, Key::LeftShift},
      {C::Y, Key::Enter, Key::Enter},
      {C::Start, Key::Escape, Key::Escape},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadKeysInPlay(Controls({c.Control}), 0), std::vector<Key>{c.Player1})
        << static_cast<int>(c.Control);
    EXPECT_EQ(PadKeysInPlay(Controls({c.Control}), 1), std::vector<Key>{c.Player2})
        << static_cast<int>(c.Control);
  }
  EXPECT_EQ(PadKeysInPlay(Controls({C::Back}), 0), std::vector<Key>{});
  EXPECT_EQ(PadKeysInPlay(Controls({C::Start, C::Back}), 1),
            (std::vector<Key>{Key::LeftCtrl, Key::Escape}));
  // Two controls that stand for the same key give it only once.
  EXPECT_EQ(PadKeysInPlay(Controls({C::Up, C::A}), 0), std::vector<Key>{Key::Kp8});
}

TEST_F(GamepadKeysTest, PressesReachTheGameAsTheirKeysAndRepeatLikeThem) {
  // Sets the repeat clock to 0 before the press. The second Set adds nothing, so of the three
  // sixes one is the press and two are repeats due by 600000; after the release, 2000000 brings no
  // more.
  repeat.DeliverDue(model, 0);
  Set(Controls({C::Right}));
  Set(Controls({C::Right}));  // held: no second press
  repeat.DeliverDue(model, 600000);
  Set(PadControls{});
  repeat.DeliverDue(model, 2000000);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'6', '6', '6'}));
  EXPECT_FALSE(model.IsHeld(Key::Kp6));
}

TEST_F(GamepadKeysTest, TheSecondPadPlaysPlayerTwoAndAPadAlonePlaysWhoseTurnItIs) {
  // With both pads there, the second types player 2's 'c' although the turn is player 1's.
  Set(PadControls{}, Controls({C::B}));
  Set(PadControls{}, PadControls{});
  EXPECT_EQ(Drain(), std::vector<uint8_t>{'c'});
  // Only the second pad is left (the first was unplugged): it plays the turn's player.
  Set(std::nullopt, Controls({C::B}), PlayPhase::TurnRunning, 0);
  Set(std::nullopt, PadControls{}, PlayPhase::TurnRunning, 0);
  Set(Controls({C::Shoulder}), std::nullopt, PlayPhase::TurnRunning, 1);
  // Shift types no byte, so it is checked through the flags; the left one belongs to player 2.
  EXPECT_EQ(model.Flags() & (FlagLeftShift | FlagRightShift), FlagLeftShift);
  Set(PadControls{}, std::nullopt, PlayPhase::TurnRunning, 1);
  EXPECT_EQ(Drain(), std::vector<uint8_t>{' '});
}

TEST_F(GamepadKeysTest, BackWithStartIsTheBossKeyCtrlFirst) {
  Set(Controls({C::Back}));
  // Ctrl must already be down when Escape is typed, or the game would get a plain Escape.
  Set(Controls({C::Back, C::Start}));
  EXPECT_EQ(model.Flags() & FlagCtrl, FlagCtrl);
  EXPECT_EQ(Drain(), std::vector<uint8_t>{27});
}

TEST_F(GamepadKeysTest, TheTitleScreenChoosesTheLevelWithTheDpadAndStartsWithA) {
  // A control counts when it goes down, so each step below is a press followed by a release.
  // DpadUp and Up together are one step: four up and one down give 3, and 20 more up stop at 9.
  const auto title = [this](PadControls controls) {
    Set(controls, std::nullopt, PlayPhase::TitleScreen);
  };
  title(Controls({C::A}));  // level 0
  title(PadControls{});
  for (int i = 0; i < 4; ++i) {
    title(Controls({C::DpadUp, C::Up}));
    title(PadControls{});
  }
  title(Controls({C::DpadDown}));
  title(PadControls{});
  EXPECT_EQ(pads.ChosenLevel(), 3);
  title(Controls({C::Left, C::Right, C::B, C::X, C::Start}));  // nothing on the title screen
  title(Controls({C::A}));
  title(PadControls{});
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{' ', '3'}));
  for (int i = 0; i < 20; ++i) {
    title(Controls({C::DpadUp}));
    title(PadControls{});
  }
  EXPECT_EQ(pads.ChosenLevel(), 9);
}

TEST_F(GamepadKeysTest, AControlHeldIntoTheNextScreenCountsOnlyOnceLetGo) {
  Set(Controls({C::A}), std::nullopt, PlayPhase::TitleScreen);
  EXPECT_EQ(Drain(), std::vector<uint8_t>{' '});
  // The game starts while A is still down: it does not thrust until pressed again.
  Set(Controls({C::A}), std::nullopt, PlayPhase::TurnRunning);
  Set(Controls({C::A}), std::nullopt, PlayPhase::TurnRunning);
  EXPECT_EQ(Drain(), std::vector<uint8_t>{});
  EXPECT_FALSE(model.IsHeld(Key::Space));
  // Letting go ends the wait, so the next press counts again, now as Kp8 and no longer as the
  // title screen's Space.
  Set(PadControls{});
  Set(Controls({C::A}));
  EXPECT_EQ(Drain(), std::vector<uint8_t>{'8'});
}

}  // namespace
}  // namespace korvanex
