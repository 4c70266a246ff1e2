// Losing the keyboard focus: the pause comes once, only while a turn runs; held keys come back.
#include "input/focus_change.h"

#include <gtest/gtest.h>

#include <string>

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "objects/space_object.h"
#include "screens/title_screen.h"
#include "ships/ship.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

class FocusPauseTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Game.TitleDemo = false;
    Game.Level = {0, 0};
    Stored.GameMode = 0;
    Stored.SoundLevel = 3;
    SetKeyFlags(FlagNumLock);
  }

  // What the window does when it loses the keyboard, at the first wait at or after the tick.
  void LoseFocusAt(int64_t tick, bool& paused) {
    AtTick(tick, [this, &paused] { paused = KeyboardFocusLost(Keyboard(), repeat_, true); });
  }

  void BossKeyAt(int64_t tick) {
    host_.DownAt(tick, Key::LeftCtrl);
    host_.PressAt(tick + 1, Key::Escape);
    host_.UpAt(tick + 60, Key::LeftCtrl);
  }

  KeyRepeat repeat_;
};

TEST_F(FocusPauseTest, ARunningTurnPausesOnceAndStaysPausedUntilAKey) {
  bool first = false;
  bool second = true;
  bool afterResume = false;
  int turnPlayer = -1;
  AtTick(50, [&] {
    ASSERT_TRUE(Game.TurnRunning);
    turnPlayer = TurnPlayer();
  });
  bool again = true;
  AtTick(60, [&] {
    first = KeyboardFocusLost(Keyboard(), repeat_, true);
    again = KeyboardFocusLost(Keyboard(), repeat_, true);  // minimised too, before the game looked
  });
  LoseFocusAt(70, second);  // on the pause screen
  uint16_t clockAt80 = 0;
  uint16_t clockAt140 = 0;
  AtTick(80, [&] { clockAt80 = Game.LevelClock; });
  AtTick(140, [&] { clockAt140 = Game.LevelClock; });
  host_.PressAt(150, Key::Space);  // the pause screen asks for a key
  int16_t livesAt200 = -1;
  uint16_t clockAt200 = 0;
  AtTick(200, [&] {
    livesAt200 = Game.Lives[0];
    clockAt200 = Game.LevelClock;
  });
  LoseFocusAt(210, afterResume);
  BossKeyAt(300);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_EQ(turnPlayer, 0);
  EXPECT_TRUE(first);
  EXPECT_FALSE(again);
  EXPECT_FALSE(second);
  EXPECT_EQ(clockAt80, clockAt140) << "no frame ran while paused";
  EXPECT_GT(clockAt200, clockAt140) << "a key resumed the turn";
  EXPECT_EQ(livesAt200, 2) << "the ships were given up";
  EXPECT_TRUE(afterResume);
}

TEST_F(FocusPauseTest, TheSettingOffLeavesTheTurnRunning) {
  bool paused = true;
  AtTick(60, [&] { paused = KeyboardFocusLost(Keyboard(), repeat_, false); });
  uint16_t clockAt70 = 0;
  uint16_t clockAt140 = 0;
  AtTick(70, [&] { clockAt70 = Game.LevelClock; });
  AtTick(140, [&] { clockAt140 = Game.LevelClock; });
  BossKeyAt(200);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_FALSE(paused);
  EXPECT_GT(clockAt140, clockAt70);
  // The turn may still be paused afterwards: the setting did not take the game's permission.
  EXPECT_EQ(CurrentPlayPhase(), PlayPhase::Other);
}

// Every other moment of a game: nothing is typed, whatever the screen waits for.
enum class Moment { PauseScreen, EndBox, BonusScreen, PlayerMessage };

class FocusMomentTest : public FocusPauseTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(FocusMomentTest, NoPauseIsTyped) {
  int64_t loseAt = 0;
  switch (GetParam()) {
    case Moment::PauseScreen:
      host_.PressAt(60, Key::Escape);
      loseAt = 80;
      break;
    case Moment::EndBox:
      AtTick(55, [] { Game.Lives[0] = 0; });
      host_.DownAt(60, Key::LeftCtrl);
      host_.PressAt(61, Key::Escape);
      host_.UpAt(90, Key::LeftCtrl);
      AtTick(100, [] { ASSERT_TRUE(Game.GameOver); });
      loseAt = 110;
      break;
    case Moment::BonusScreen:
      AtTick(60, [] { FreeObjects(0); });
      AtTick(140, [] { ASSERT_TRUE(Game.HasClearedLevel[0]); });
      loseAt = 150;
      break;
    case Moment::PlayerMessage:
      Stored.GameMode = 1;
      loseAt = 10;
      break;
  }
  bool paused = true;
  bool keyWaiting = true;
  AtTick(loseAt, [&] {
    paused = KeyboardFocusLost(Keyboard(), repeat_, true);
    keyWaiting = Keyboard().HasByte();
  });
  // Keys for the screens that wait for one, also for an end box after the boss key.
  for (int64_t tick = loseAt + 20; tick < 1000; tick += 20) host_.PressAt(tick, Key::Q);
  BossKeyAt(700);
  EXPECT_TRUE(PlayGameUntil(3000));
  EXPECT_FALSE(paused);
  EXPECT_FALSE(keyWaiting);
}

std::string MomentName(const ::testing::TestParamInfo<Moment>& info) {
  switch (info.param) {
    case Moment::PauseScreen:
      return "PauseScreen";
    case Moment::EndBox:
      return "EndBox";
    case Moment::BonusScreen:
      return "BonusScreen";
    case Moment::PlayerMessage:
      return "PlayerMessage";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Moments, FocusMomentTest,
                         ::testing::Values(Moment::PauseScreen, Moment::EndBox, Moment::BonusScreen,
                                           Moment::PlayerMessage),
                         MomentName);

TEST_F(FocusPauseTest, NoPauseInTheFrameThatEndedTheTurn) {
  bool cleared = false;
  bool asked = false;
  bool paused = true;
  AtTick(60, [&] {
    FreeObjects(0);
    cleared = true;
  });
  host_.OnWait([&](int64_t) {
    if (!cleared || asked || Game.TurnRunning) return;
    asked = true;  // the frame's own tick wait, before the end of the turn
    paused = KeyboardFocusLost(Keyboard(), repeat_, true);
  });
  for (int64_t tick = 100; tick < 1000; tick += 20) host_.PressAt(tick, Key::Q);
  BossKeyAt(700);
  PlayGameUntil(3000);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(paused);
}

TEST_F(FocusPauseTest, NoPauseOnTheTitleScreenOrInTheNameEntry) {
  // The title screen, where Esc would quit.
  bool paused = true;
  LoseFocusAt(20, paused);
  host_.PressAt(40, Key::Digit3);
  EXPECT_TRUE(RunTitleScreen());
  EXPECT_FALSE(paused);
  EXPECT_EQ(Game.Level[0], 3);

  // The name entry after a game that earned a place, where Esc would throw the place away.
  Game.HasClearedLevel = {true, false};
  Game.Score = {800, 0};
  const int64_t now = host_.CurrentTick();
  paused = true;
  LoseFocusAt(now + 10, paused);
  host_.TypeAt(now + 20, "Ana");
  host_.PressAt(now + 25, Key::Enter);
  host_.PressAt(now + 40, Key::Space);
  EXPECT_TRUE(RunTitleScreen());
  EXPECT_FALSE(paused);
  EXPECT_EQ(Stored.Entries[19].Points, 800);
  const HighScoreEntry& entry = Stored.Entries[19];
  EXPECT_EQ(std::string(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength()), "Ana");
}

TEST_F(FocusPauseTest, TheSecondPlayersTurnIsTold) {
  Stored.GameMode = 1;
  int turnPlayer = -1;
  // The first turn's player message waits for a key; the turn is then given up with Esc twice.
  host_.PressAt(10, Key::Q);
  host_.PressAt(40, Key::Escape);
  host_.PressAt(45, Key::Escape);
  host_.PressAt(70, Key::Q);  // the second player's message
  AtTick(100, [&] {
    if (Game.TurnRunning) turnPlayer = TurnPlayer();
  });
  BossKeyAt(200);
  ASSERT_TRUE(PlayGameUntil(3000));
  EXPECT_EQ(turnPlayer, 1);
}

// The headless runner's `focus out` and `focus in`, through the same calls as the window.
TEST_F(FocusPauseTest, ScriptedFocusChangesLetKeysGoAndCountHeldOnesAgain) {
  host_.DownAt(60, Key::RightShift);
  host_.DownAt(60, Key::Kp6);
  host_.FocusOutAt(70);
  host_.UpAt(75, Key::Kp6);        // let go while another window has the keyboard
  host_.PressAt(78, Key::Escape);  // goes to the other window
  host_.FocusInAt(80);
  uint8_t flagsAt72 = 0xFF;
  uint8_t flagsAt85 = 0;
  int16_t livesAt120 = -1;
  uint16_t clockAt90 = 0;
  uint16_t clockAt120 = 1;
  AtTick(72, [&] { flagsAt72 = KeyFlags(); });
  AtTick(85, [&] { flagsAt85 = KeyFlags(); });
  AtTick(90, [&] { clockAt90 = Game.LevelClock; });
  AtTick(120, [&] {
    livesAt120 = Game.Lives[0];
    clockAt120 = Game.LevelClock;
  });
  host_.UpAt(130, Key::RightShift);
  host_.PressAt(140, Key::Space);
  BossKeyAt(200);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_EQ(flagsAt72 & FlagRightShift, 0) << "a held Shift sticks while the focus is away";
  EXPECT_EQ(flagsAt85 & FlagRightShift, FlagRightShift) << "the Shift held on return counts";
  EXPECT_EQ(clockAt90, clockAt120) << "the pause went on by itself";
  EXPECT_EQ(livesAt120, 2) << "the Esc pressed elsewhere reached the game";
}

TEST_F(FocusPauseTest, ScriptedFocusLossObeysTheSetting) {
  VirtualHost::Options options;
  options.PauseOnFocusLoss = false;
  VirtualHost host(options);
  DetachHost();
  AttachHost(host);
  ASSERT_TRUE(StartGraphics());
  SetKeyFlags(FlagNumLock);
  host.FocusOutAt(60);
  host.FocusInAt(65);
  uint16_t clockAt70 = 0;
  uint16_t clockAt140 = 0;
  host.OnWait([&](int64_t tick) {
    if (tick >= 70 && clockAt70 == 0) clockAt70 = Game.LevelClock;
    if (tick >= 140 && clockAt140 == 0) clockAt140 = Game.LevelClock;
  });
  host.DownAt(200, Key::LeftCtrl);
  host.PressAt(201, Key::Escape);
  host.UpAt(260, Key::LeftCtrl);
  host.StopAtTick(2000);
  PlayGame();
  EXPECT_GT(clockAt140, clockAt70);
}

}  // namespace
}  // namespace korvanex
