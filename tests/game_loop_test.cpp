// The frame and its controls, pause and boss key, pacing, and whole turns through PlayGame.
#include "gameplay/game_loop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/game_state.h"
#include "gameplay/level_setup.h"
#include "gameplay_test_support.h"
#include "objects/space_object.h"
#include "screen_test_support.h"
#include "ships/ship.h"
#include "sound/sound.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

using testing::CountColour;

// A turn of level 0 running with ship 0 (and ship 1 in the two-ship arrangements) placed.
class FrameTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Game.TitleDemo = false;
    SetKeyFlags(FlagNumLock);
  }

  // Sets up by hand what PlayGame would otherwise prepare, so that a test can call RunFrame
  // directly. In mode 1 each player has a level of their own and both are set up; from mode 2 on
  // both ships fly, and below that only the current player's does.
  void StartTurn(uint8_t mode, int currentPlayer = 0) {
    Stored.GameMode = mode;
    ResetGame();
    Game.Level = {0, 0};
    SetUpLevel(0);
    if (mode == 1) SetUpLevel(1);
    Game.CurrentPlayer = static_cast<uint8_t>(currentPlayer);
    // Both ships are parked first, so that a ship not placed below stays out of play with no
    // energy.
    ParkShip(0);
    ParkShip(1);
    if (mode >= 2) PlaceShip(1);
    PlaceShip(currentPlayer);
    // Keep the rock far away so nothing is hit.
    for (SpaceObject* o = ObjectHead[currentPlayer]; o; o = o->Next) {
      o->X = 30;
      o->Y = 30;
      o->VX = o->VY = 0;
    }
    Game.TurnRunning = true;
  }

  // The key is down and up again before any frame runs, so only the typed key remains, waiting for
  // the next RunFrame. Several presses wait in their order and can all be used in one frame.
  static void Press(Key key) {
    Keyboard().KeyDown(key);
    Keyboard().KeyUp(key);
  }
};

TEST_F(FrameTest, TurnKeysOfBothSetsActOnTheirShips) {
  struct Case {
    Key Physical;
    bool WithShift;
    int Ship;
    int Direction;
  };
  const Case cases[] = {
      {Key::Left, false, 0, -1},   {Key::Right, false, 0, 1},  {Key::Kp4, false, 0, -1},
      {Key::Kp6, false, 0, 1},     {Key::K, false, 0, -1},     {Key::M, true, 0, 1},
      {Key::Digit1, false, 1, -1}, {Key::Digit3, false, 1, 1},
  };
  for (const Case& c : cases) {
    StartTurn(2);
    const Real heading0 = Ships[0].Heading;
    const Real heading1 = Ships[1].Heading;
    if (c.WithShift) Keyboard().KeyDown(Key::LeftShift);
    Press(c.Physical);
    // Shift has done its work once the character is typed. It must be up before the frame, because
    // a held left Shift also asks for the shield of ship 1.
    if (c.WithShift) Keyboard().KeyUp(Key::LeftShift);
    RunFrame();
    const Real turned0 = Ships[0].Heading - heading0;
    const Real turned1 = Ships[1].Heading - heading1;
    EXPECT_DOUBLE_EQ(c.Ship == 0 ? turned0 : turned1, c.Direction * TurnStep)
        << "key " << int(c.Physical);
    // The other ship is checked as well, so a key that turned both would fail.
    EXPECT_DOUBLE_EQ(c.Ship == 0 ? turned1 : turned0, 0) << "key " << int(c.Physical);
  }
}

TEST_F(FrameTest, ShiftedDigitsOfTheSecondSetActLikeTheDigits) {
  // "!", the section sign and the double quote, as a German layout types them with Shift.
  StartTurn(2);
  const Real heading = Ships[1].Heading;
  // "!" stands for 1 and turns left, the section sign stands for 3 and turns right: one left and
  // two right leave one step to the right. The double quote stands for 2 and thrusts. Typed last,
  // it pushes along the heading already turned, which is why the expected speed uses heading +
  // TurnStep.
  Keyboard().TypeCharacter('!');
  Keyboard().TypeCharacter(21);
  Keyboard().TypeCharacter(21);
  Keyboard().TypeCharacter('"');
  RunFrame();
  EXPECT_DOUBLE_EQ(Ships[1].Heading - heading, TurnStep);
  EXPECT_NEAR(Ships[1].VX, (1.5 + 0.4 * 0.75) * std::sin(heading + TurnStep), 1e-9);
}

TEST_F(FrameTest, ThrustKeysAndTwoThrustsInOneFrame) {
  // One impulse is 1.5 + 0.4 * 0.75 = 1.8, so the last two key lists must give 3.6 along the start
  // heading.
  const Real k = 1.5 + 0.4 * 0.75;
  const std::vector<std::vector<Key>> cases = {
      {Key::Up}, {Key::Down}, {Key::Kp5}, {Key::Kp8}, {Key::Kp8, Key::Up}, {Key::Kp5, Key::Kp5}};
  for (const auto& keys : cases) {
    StartTurn(0);
    for (const Key key : keys) Press(key);
    RunFrame();
    EXPECT_NEAR(Ships[0].VX, keys.size() * k * std::sin(StartHeading), 1e-9);
    EXPECT_NEAR(Ships[0].X, 320 + Ships[0].VX, 1e-9);  // both impulses before the ship moves
  }
}

TEST_F(FrameTest, KeysThatNeedAShipWithEnergyDoNothingForALostShip) {
  StartTurn(0);
  Ships[0].Energy = 0;
  // Each of the three keys would leave a trace if it worked: thrust changes the speed, the stop
  // key sets it to 0 and costs 7 points, and fire raises the shot count.
  Ships[0].VX = 1;
  Game.Score[0] = 23;
  for (const Key key : {Key::Up, Key::Kp0, Key::Space}) Press(key);
  RunFrame();
  EXPECT_EQ(Ships[0].VX, 1);
  EXPECT_EQ(Game.Score[0], 23);
  EXPECT_EQ(Game.ShotCount[0], 0);
}

TEST_F(FrameTest, StopAndFireOfBothPlayers) {
  StartTurn(2);
  Game.Score = {23, 31};
  Ships[0].VX = Ships[1].VX = 2;
  for (const Key key : {Key::Kp0, Key::Tab, Key::Space, Key::C, Key::C}) Press(key);
  RunFrame();
  EXPECT_EQ(Ships[0].VX, 0);
  EXPECT_EQ(Ships[1].VX, 0);
  // Stopping costs 7 points: 23 - 7 = 16 and 31 - 7 = 24. Firing is free, since both scores fall
  // by the same amount although one ship fires once and the other twice.
  EXPECT_EQ(Game.Score, (PerPlayer<uint16_t>{16, 24}));
  EXPECT_EQ(Game.ShotCount, (PerPlayer<int16_t>{1, 2}));
}

TEST_F(FrameTest, EnterJumpsForFifteenPointsEvenWithTheShipLost) {
  struct Case {
    uint16_t Score;
    uint8_t Energy;
    uint16_t ScoreAfter;
  };
  // The score has to be above 15, not equal to it: 16 pays and leaves 1, while 15 stays as it is.
  // Energy 0 changes nothing about the price.
  const Case cases[] = {{15, 14, 15}, {16, 14, 1}, {100, 0, 85}, {15, 0, 15}};
  for (const Case& c : cases) {
    StartTurn(0);
    Game.Score[0] = c.Score;
    Ships[0].Energy = c.Energy;
    Press(Key::Enter);
    RunFrame();
    EXPECT_EQ(Game.Score[0], c.ScoreAfter) << c.Score;
    EXPECT_EQ(Ships[0].Energy, c.Energy) << c.Score;  // a lost ship stays lost
  }
}

TEST_F(FrameTest, EnterRelaunchesLostShipsWhenBothFly) {
  StartTurn(3);
  Game.Score = {100, 100};
  ParkShip(0);
  ParkShip(1);
  // A count of 0 still allows a ship and -1 means none is left, so Enter brings back ship 0 only.
  // The relaunch is free, unlike the jump: the score stays at 100.
  Game.Lives = {0, -1};
  Press(Key::Enter);
  RunFrame();
  EXPECT_EQ(Ships[0].Energy, 14);
  EXPECT_EQ(Ships[1].Energy, 0);
  EXPECT_EQ(Game.Score[0], 100);
}

TEST_F(FrameTest, EscTwiceGivesUpTheShipsOfBothPlayers) {
  for (const uint8_t mode : {0, 1, 2}) {
    StartTurn(mode);
    Game.Lives = {0, 2};
    // The first Escape opens the pause and the second, already waiting, answers it, so RunFrame
    // returns without any scheduled key. Each player loses one ship whatever the mode, and the
    // frame itself does not declare the game over, even with a count at -1.
    Press(Key::Escape);
    Press(Key::Escape);
    RunFrame();
    EXPECT_FALSE(Game.TurnRunning);
    EXPECT_FALSE(Game.GameOver);
    EXPECT_EQ(Game.Lives, (PerPlayer<int16_t>{-1, 1})) << "mode " << int{mode};
    EXPECT_EQ(Ships[0].Energy, 0);
    EXPECT_EQ(Ships[1].Energy, 0);
  }
}

TEST_F(FrameTest, AnyOtherKeyEndsThePauseAndIsConsumed) {
  StartTurn(0);
  // The answer must be scheduled before RunFrame, which does not return while the pause waits. The
  // tick check below shows that it did wait for this key.
  host_.PressAt(50, Key::A);
  Press(Key::Escape);
  RunFrame();
  EXPECT_TRUE(Game.TurnRunning);
  EXPECT_EQ(Game.Lives[0], 2);
  EXPECT_GE(host_.CurrentTick(), 50);
  EXPECT_FALSE(KeyPressed());
  // The pause does not make up for its time: the next frame may start at once.
  EXPECT_LE(Game.FrameDeadline, TickCount() + 1);
}

TEST_F(FrameTest, PauseShowsPauseTextsWhileWaiting) {
  StartTurn(0);
  bool textSeen = false;
  // The callback runs inside RunFrame, while the pause is waiting. The Escape at tick 45 then ends
  // both the pause and the turn, so the call can return.
  AtTick(30, [&textSeen] {
    int lit = 0;
    for (uint8_t pixel : Screen().Pixels) lit += pixel >= 10;
    textSeen = lit > 0;
    SaveScreenForViewing("pause");
  });
  host_.PressAt(45, Key::Escape);
  Press(Key::Escape);
  RunFrame();
  EXPECT_TRUE(textSeen);
  EXPECT_FALSE(Game.TurnRunning);
}

TEST_F(FrameTest, CtrlWithEscIsTheBossKey) {
  StartTurn(0);
  Keyboard().KeyDown(Key::LeftCtrl);
  // Ctrl is still held when the frame handles the Escape, which makes the difference from the
  // pause: the game is over at once, with no second key, and both counts are down to 1.
  Keyboard().TypeCharacter(27);
  RunFrame();
  EXPECT_FALSE(Game.TurnRunning);
  EXPECT_TRUE(Game.GameOver);
  EXPECT_EQ(Game.Lives, (PerPlayer<int16_t>{1, 1}));
  Keyboard().KeyUp(Key::LeftCtrl);
}

TEST_F(FrameTest, ShiftKeysShieldByTheirBitsWheneverTheTimerRunsDown) {
  struct Case {
    std::vector<Key> Held;
    int Ship;
  };
  // The right Shift belongs to ship 0 and the left to ship 1; with both held, ship 0 alone gets
  // the shield and pays the 15 points.
  const Case cases[] = {
      {{Key::RightShift}, 0}, {{Key::LeftShift}, 1}, {{Key::LeftShift, Key::RightShift}, 0}};
  for (const Case& c : cases) {
    StartTurn(0);
    Game.Score = {100, 100};
    for (const Key key : c.Held) Keyboard().KeyDown(key);
    RunFrame();
    EXPECT_EQ(Game.Score[c.Ship], 85);
    EXPECT_EQ(Game.Score[1 - c.Ship], 100);
    EXPECT_GT(Ships[c.Ship].ShieldTimer, 0);
    for (const Key key : c.Held) Keyboard().KeyUp(key);
  }
  // Held for ten frames, the shield of the ship in play is renewed every fifth frame.
  StartTurn(0);
  Game.Score[0] = 100;
  Keyboard().KeyDown(Key::RightShift);
  // The shield is raised in the first and the sixth frame, at 15 points each: 100 - 30 = 70.
  for (int i = 0; i < 10; ++i) RunFrame();
  Keyboard().KeyUp(Key::RightShift);
  EXPECT_EQ(Game.Score[0], 70);
  // At 15 points or less nothing is raised.
  StartTurn(0);
  Game.Score[0] = 15;
  Keyboard().KeyDown(Key::RightShift);
  RunFrame();
  Keyboard().KeyUp(Key::RightShift);
  EXPECT_EQ(Ships[0].ShieldTimer, 0);
}

TEST_F(FrameTest, SaucerKeySoundKeyAndCtrlRight) {
  StartTurn(0);
  Game.SaucerPressure[0] = 1;
  Stored.SoundLevel = 0;
  Keyboard().TypeCharacter('u');
  RunFrame();
  // Only the bits of the mask are checked; the others may have any value.
  EXPECT_EQ(Game.SaucerPressure[0] & 0x8014, 0x8014);
  Press(Key::T);
  RunFrame();
  // The key leads to 3 from level 0 and, further down, from level 1. The change does not mark the
  // stored block as changed.
  EXPECT_EQ(Stored.SoundLevel, 3);
  EXPECT_FALSE(Game.BlockChanged);
  // Ctrl with the right arrow gives scan code 116, "t".
  Stored.SoundLevel = 1;
  Keyboard().KeyDown(Key::LeftCtrl);
  Press(Key::Right);
  Keyboard().KeyUp(Key::LeftCtrl);
  RunFrame();
  EXPECT_EQ(Stored.SoundLevel, 3);
}

TEST_F(FrameTest, BombKeysOfBothPlayers) {
  StartTurn(2);
  Stored.SoundLevel = 0;
  Game.BombReady = {true, true};
  Ships[1].Energy = 0;
  // With ship 1 out of energy, its bomb must stay ready although the key was pressed. Ship 0 has
  // energy, so its own key uses its bomb up.
  Press(Key::B);  // needs ship 1 with energy
  RunFrame();
  EXPECT_TRUE(Game.BombReady[1]);
  Press(Key::KpPlus);
  RunFrame();
  EXPECT_FALSE(Game.BombReady[0]);
}

TEST_F(FrameTest, DuelShipsBounceOnlyWhenClosingIn) {
  struct Case {
    Real Previous;
    Real Distance;
    bool Bounce;
  };
  // A bounce needs a distance that is both small and shrinking. From 30 to 20 it happens; a
  // previous distance of 0 or 10 means the ships are not closing in, and 27 is too far even when
  // coming from 40.
  const Case cases[] = {{30, 20, true}, {0, 20, false}, {10, 20, false}, {40, 27, false}};
  for (const Case& c : cases) {
    StartTurn(3);
    Ships[0].X = 300;
    Ships[0].Y = 100;
    Ships[1].X = 300 + c.Distance;
    Ships[1].Y = 100;
    Ships[0].VX = 1;
    Ships[1].VX = -2;
    Ships[0].VY = 0.5;
    Ships[1].VY = 0;
    PreviousShipDistance = c.Previous;
    RunFrame();
    if (c.Bounce) {
      // Each ship takes nine tenths of the other's speed and keeps a tenth of its own: ship 1 gets
      // 0.9 - 0.2 = 0.7 and ship 0 gets 0.1 - 1.8 = -1.7. The sum stays at -1.
      EXPECT_NEAR(Ships[1].VX, 0.9 * 1 + 0.1 * -2, 1e-12);
      EXPECT_NEAR(Ships[0].VX, 0.1 * 1 + 0.9 * -2, 1e-12);
      EXPECT_NEAR(Ships[1].VY, 0.45, 1e-12);
      EXPECT_NEAR(Ships[0].VY, 0.05, 1e-12);
    } else {
      EXPECT_EQ(Ships[0].VX, 1) << c.Previous << " " << c.Distance;
      EXPECT_EQ(Ships[1].VX, -2) << c.Previous << " " << c.Distance;
    }
    // The distance is measured before the ships move: their speeds of 1 and -2 would otherwise
    // already have changed it.
    EXPECT_DOUBLE_EQ(PreviousShipDistance, c.Distance);
  }
}

TEST_F(FrameTest, FramesArePacedOneATick) {
  StartTurn(0);
  // The first frame sets the deadline that later frames wait for, so counting starts after it. The
  // level clock includes it, hence 21 after 20 measured frames.
  RunFrame();
  const int64_t start = TicksSinceStart();
  for (int i = 0; i < 20; ++i) RunFrame();
  EXPECT_EQ(TicksSinceStart() - start, 20);
  EXPECT_EQ(Game.FrameDeadline, TickCount() + 1);
  EXPECT_EQ(Game.LevelClock, 21);
}

TEST_F(FrameTest, ThrustSoundsOneHundredHertzForThreeFrames) {
  StartTurn(0);
  Stored.SoundLevel = 0;
  RunFrame();  // the level's silence has run out
  Press(Key::Kp8);
  std::vector<int> tones;
  for (int i = 0; i < 5; ++i) {
    RunFrame();
    // The tone is read after each frame, the one with the key press included, and 0 means silence.
    tones.push_back(SpeakerFrequency());
  }
  EXPECT_EQ(tones, (std::vector<int>{100, 100, 100, 0, 0}));
}

TEST_F(FrameTest, JustAfterMidnightFramesDoNotWait) {
  VirtualHost::Options midnight;
  midnight.StartTimeOfDayMicros = 0;  // the tick counter starts at 0
  VirtualHost early(midnight);
  DetachHost();
  AttachHost(early);
  StartTurn(0);
  for (int i = 0; i < 20; ++i) RunFrame();
  EXPECT_LE(TicksSinceStart(), 1);
  // The local host ends with this test, so the fixture's own host is attached again before that.
  DetachHost();
  AttachHost(host_);
}

// Whole turns through PlayGame, looked at while they wait.
class TurnTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Game.TitleDemo = false;
    SetKeyFlags(FlagNumLock);
  }
  void BossKeyAt(int64_t tick) {
    host_.DownAt(tick, Key::LeftCtrl);
    // Ctrl stays down and Escape comes 20 times, every 10 ticks. If a waiting screen uses up or
    // throws away one press, a later one still reaches a running frame and ends the game.
    for (int64_t t = tick + 1; t < tick + 200; t += 10) host_.PressAt(t, Key::Escape);
  }
};

TEST_F(TurnTest, GravityLevelOpensWithRingAndLetters) {
  Stored.GameMode = 0;
  Game.Level = {7, 7};
  int ringPixels = 0;
  int letterPixels = 0;
  // The callbacks run during PlayGameUntil and only note what they see; the checks follow once the
  // game has ended. The start values are chosen to fail if a callback never runs.
  AtTick(44, [&] {
    ringPixels = CountColour(0, 0, 639, 466, 1);
    letterPixels = CountColour(60, 170, 560, 260, 15);
    SaveScreenForViewing("gravity_announcement");
  });
  bool framesRunning = false;
  AtTick(300, [&] { framesRunning = Game.TurnRunning; });
  BossKeyAt(320);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_GT(ringPixels, 0);
  EXPECT_GT(letterPixels, 0);
  EXPECT_TRUE(framesRunning);  // 45 ticks of letters and 200 of waiting have passed
}

TEST_F(TurnTest, AnnouncementWaitEndsAtAKeyWithoutUsingIt) {
  Stored.GameMode = 0;
  Game.Level = {7, 7};
  // Tick 60 lies inside the 200 ticks of waiting that follow the 45 ticks of letters. Without the
  // key the turn would not be running at tick 70.
  host_.PressAt(60, Key::Kp4);
  bool runningSoon = false;
  AtTick(70, [&] { runningSoon = Game.TurnRunning; });
  BossKeyAt(100);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_TRUE(runningSoon);
  EXPECT_DOUBLE_EQ(Ships[0].Heading, StartHeading);  // the fresh screen threw the key away
}

TEST_F(TurnTest, TakingTurnsEachTurnOpensWithThePlayerMessage) {
  Stored.GameMode = 1;
  Game.Level = {0, 0};
  int messagePixels = 0;
  bool waitingForKey = false;
  AtTick(30, [&] {
    messagePixels = CountColour(280, 195, 460, 300, 15);
    waitingForKey = !Game.TurnRunning;
    SaveScreenForViewing("player_message");
  });
  host_.PressAt(40, Key::A);
  bool runningAfterKey = false;
  AtTick(50, [&] { runningAfterKey = Game.TurnRunning; });
  BossKeyAt(100);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_GT(messagePixels, 0);
  EXPECT_TRUE(waitingForKey);
  EXPECT_TRUE(runningAfterKey);
}

TEST_F(TurnTest, EscTwiceInModeOneCostsBothPlayersAndPassesTheTurn) {
  Stored.GameMode = 1;
  Game.Level = {0, 0};
  host_.PressAt(20, Key::A);  // the player message
  host_.PressAt(60, Key::Escape);
  host_.PressAt(61, Key::Escape);
  int playerAfter = -1;
  // By tick 100 the turn has passed to the second player. That player's message may take the first
  // Escape of the boss key, which is why BossKeyAt sends more than one.
  AtTick(100, [&] { playerAfter = Game.CurrentPlayer; });
  BossKeyAt(150);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_EQ(playerAfter, 1);
}

TEST_F(TurnTest, TrickleLevelIsNotClearedWhileItsWaveIsStillComing) {
  // Level 5 is cleared at once; level 6 then comes as a Risiko trickle level, whose list is emptied
  // when its turn ends: that is not a cleared level, and the wave goes on.
  Stored.GameMode = 0;
  Game.Level = {5, 5};
  AtTick(60, [] { FreeObjects(0); });
  host_.OnWait([](int64_t) { Ships[0].ShieldTimer = 6; });  // the Risiko chase would win otherwise
  bool trickleTurnEnded = false;
  bool nextTurnSeen = false;
  int16_t levelNext = -1;
  bool risikoNext = false;
  int16_t trickleLeftNext = 0;
  host_.OnWait([&](int64_t tick) {
    // This check stands before the part that ends the trickle turn, so the wait that ends it is
    // not taken for the next turn. What is recorded comes from the first wait of a running turn
    // after it.
    if (trickleTurnEnded && !nextTurnSeen && Game.TurnRunning) {
      nextTurnSeen = true;
      levelNext = Game.Level[0];
      risikoNext = Game.RisikoLevel[0];
      trickleLeftNext = Game.TrickleLeft[0];
    }
    if (trickleTurnEnded || tick < 100 || !Game.TurnRunning || !IsTrickleLevel(0)) return;
    // The turn is ended only while objects are still to come, because an empty list with nothing
    // left to come would be a cleared level.
    if (Game.TrickleLeft[0] <= 0) return;
    trickleTurnEnded = true;
    FreeObjects(0);
    Game.TurnRunning = false;
  });
  for (int64_t tick = 80; tick < 1000; tick += 40) host_.PressAt(tick, Key::Q);
  BossKeyAt(1100);
  ASSERT_TRUE(PlayGameUntil(5000));
  EXPECT_TRUE(trickleTurnEnded);
  // The values below are filled in only when a next turn was seen, so the test stops here without
  // one.
  ASSERT_TRUE(nextTurnSeen);
  EXPECT_EQ(levelNext, 6);
  EXPECT_TRUE(risikoNext);
  EXPECT_GT(trickleLeftNext, 0);
}

TEST_F(TurnTest, BossKeyWithTheLastShipShowsTheEndBoxUntilAKey) {
  Stored.GameMode = 0;
  Game.Level = {0, 0};
  AtTick(50, [] { Game.Lives = {0, 0}; });
  host_.DownAt(100, Key::LeftCtrl);
  host_.PressAt(101, Key::Escape);
  host_.UpAt(350, Key::LeftCtrl);
  bool boxShown = false;
  // The two neighbouring pixels are the box's left edge, colour 15 at column 200, and its inside,
  // colour 1 at column 201.
  AtTick(200, [&] { boxShown = Screen().At(201, 301) == 1 && Screen().At(200, 301) == 15; });
  // The box has to stay from the boss key at tick 101 until this key, and the final tick check
  // would fail if it closed by itself.
  host_.PressAt(300, Key::Space);
  ASSERT_TRUE(PlayGameUntil(2000));
  EXPECT_TRUE(boxShown);
  EXPECT_TRUE(Game.GameOver);
  EXPECT_GE(host_.CurrentTick(), 300);
}

}  // namespace
}  // namespace korvanex
