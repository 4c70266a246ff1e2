// Games and levels: start values, contents, the level advance, the end box and its picture.
#include "gameplay/level_setup.h"

#include <gtest/gtest.h>

#include <set>

#include "gameplay/end_box.h"
#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "objects/space_object.h"
#include "screens/high_scores.h"
#include "ships/ship.h"
#include "sound/sound.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// Starts each test from a fresh game in mode 0 outside the title demo. ResetGame leaves the level
// numbers alone, so tests that depend on a level set it themselves.
class LevelSetupTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Game.TitleDemo = false;
    Stored.GameMode = 0;
    ResetGame();
  }
  // Changes one bit of the keyboard's flag byte and keeps the others. The level code reads this
  // lock as "gravity everywhere".
  static void SetScrollLock(bool on) {
    SetKeyFlags(on ? (KeyFlags() | FlagScrollLock) : (KeyFlags() & ~FlagScrollLock));
  }
};

// Every field first gets a value that differs from its start value, so a field that ResetGame
// forgets shows up.
TEST_F(LevelSetupTest, ResetGameGivesEveryPlayerTheGameStartValues) {
  for (int p = 0; p < 2; ++p) {
    Game.Score[p] = 999;
    Game.Lives[p] = -1;
    Game.BombReady[p] = false;
    Game.FreeShipAt[p] = 9000;
    Game.HasClearedLevel[p] = true;
    Game.EggCount[p] = 4;
    Game.RisikoLevel[p] = true;
    Game.TrickleLeft[p] = 3;
    Game.TrickleTotal[p] = 12;
    Game.SaucerPressure[p] = 77;
    Game.Level[p] = 5;
  }
  Game.GameOver = true;
  Game.FrameDeadline = 1234;
  NewEntryPlace = 4;
  ResetGame();
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(Game.Score[p], 0);
    EXPECT_EQ(Game.Lives[p], 2);
    EXPECT_TRUE(Game.BombReady[p]);
    EXPECT_EQ(Game.FreeShipAt[p], 3000);
    EXPECT_FALSE(Game.HasClearedLevel[p]);
    EXPECT_EQ(Game.EggCount[p], 0);
    EXPECT_FALSE(Game.RisikoLevel[p]);
    EXPECT_EQ(Game.TrickleLeft[p], 0);
    EXPECT_EQ(Game.TrickleTotal[p], 0);
    // Together with the level number, this is what ResetGame must not touch. The 77 set above has
    // to come through unchanged.
    EXPECT_EQ(Game.SaucerPressure[p], 77);  // carried over from the previous game
    EXPECT_EQ(Game.Level[p], 5);            // chosen on the title screen, left alone
    EXPECT_EQ(ObjectHead[p], nullptr);
  }
  EXPECT_FALSE(Game.GameOver);
  EXPECT_EQ(Game.FrameDeadline, 0u);
  EXPECT_EQ(NewEntryPlace, 0);
}

// RockCount returns one less than the number of rocks, hence the +1: level 0 returns 0 and has one
// rock. The count does not rise steadily but drops at some multiples of four, from 6 at level 7 to
// 4 at level 8.
TEST_F(LevelSetupTest, RockCountByLevel) {
  const std::pair<int16_t, int> cases[] = {{0, 1},  {1, 2},  {2, 3},  {3, 4},   {4, 3},  {5, 4},
                                           {6, 5},  {7, 6},  {8, 4},  {9, 5},   {10, 6}, {11, 7},
                                           {12, 6}, {16, 7}, {20, 9}, {24, 10}, {30, 14}};
  for (const auto& [level, rocks] : cases) {
    Game.Level[0] = level;
    EXPECT_EQ(RockCount(0) + 1, rocks) << "level " << level;
  }
}

// Sets up single levels directly, without the level advance, so any pair of number and Risiko flag
// can be tried, even one that play does not reach.
TEST_F(LevelSetupTest, LevelContents) {
  struct Case {
    int16_t Level;
    bool Risiko;
    int Rocks;
    bool Gravity;
    // Expected value of both trickle counters; 0 means the level is not a trickle level. In the
    // trickle rows it is twice the level number, such as 12 for level 6 and 60 for level 30.
    int16_t Trickle;
    // Rises by 0.75 every four levels: level 17 gives 0.75 * (17 / 4 + 1) = 3.75 with whole-number
    // division.
    Real Speed;
  };
  const Case cases[] = {
      {0, false, 1, false, 0, 0.75}, {3, false, 4, false, 0, 0.75}, {3, true, 2, false, 0, 0.75},
      {4, false, 3, false, 0, 1.5},  {6, true, 0, false, 12, 1.5},  {7, false, 6, true, 0, 1.5},
      {9, true, 3, false, 0, 2.25},  {12, false, 6, true, 0, 3.0},  {12, true, 0, true, 24, 3.0},
      {17, false, 8, true, 0, 3.75}, {22, false, 11, true, 0, 4.5}, {30, false, 14, false, 0, 6.0},
      {30, true, 0, false, 60, 6.0}, {2, true, 1, false, 0, 0.75},  // not a Risiko number
  };
  for (const Case& c : cases) {
    Game.Level[0] = c.Level;
    Game.RisikoLevel[0] = c.Risiko;
    // Cleared so that every row starts alike. Otherwise the 12 from the level 6 row could reach
    // the level 7 row, which expects 0.
    Game.TrickleLeft[0] = 0;
    Game.TrickleTotal[0] = 0;
    SetUpLevel(0);
    const std::string label = "level " + std::to_string(c.Level) + (c.Risiko ? " Risiko" : "");
    EXPECT_EQ(ObjectCount(0), c.Rocks) << label;
    for (const SpaceObject* o = ObjectHead[0]; o; o = o->Next) {
      EXPECT_EQ(o->Size, 18) << label;
      // The distance is the sum of the horizontal and vertical offsets from the point (320, 240),
      // not the straight line, and must be strictly greater than the limit.
      EXPECT_GT(std::abs(o->X - 320) + std::abs(o->Y - 240), SpawnDistance) << label;
    }
    // SetUpLevel leaves a Risiko level's gravity to the level advance.
    EXPECT_EQ(Game.GravityOn[0], c.Gravity) << label;
    // The Risiko flag alone does not make a trickle level: levels 3 and 9 played as Risiko still
    // begin with rocks, while 6, 12 and 30 begin with none.
    EXPECT_EQ(IsTrickleLevel(0), c.Trickle > 0) << label;
    EXPECT_EQ(Game.TrickleLeft[0], c.Trickle) << label;
    EXPECT_EQ(Game.TrickleTotal[0], c.Trickle) << label;
    EXPECT_DOUBLE_EQ(Game.LevelSpeed[0], c.Speed) << label;
  }
}

TEST_F(LevelSetupTest, ScrollLockMakesEveryLevelAGravityLevel) {
  SetScrollLock(true);
  for (const int16_t level : {0, 1, 5, 6, 13}) {
    Game.Level[0] = level;
    SetUpLevel(0);
    EXPECT_TRUE(Game.GravityOn[0]) << "level " << level;
  }
}

// Modes 0 and 1 serve only the given player, modes 2 and 3 both. The call is made for player index
// 1, so index 0 shows the difference.
TEST_F(LevelSetupTest, SetUpLevelRefuelsTheShipsItServesAndSilences) {
  for (const uint8_t mode : {0, 1, 2, 3}) {
    Stored.GameMode = mode;
    Stored.SoundLevel = 0;
    // The values are spoiled again for every mode, because the previous round has already reset
    // some of them.
    for (int q = 0; q < 2; ++q) {
      Ships[q].Energy = 3;
      Ships[q].FlameTimer = 9;
      Game.ShotCount[q] = 5;
      Game.HitCount[q] = 4;
      Game.SaucerLevel[q] = 12;
    }
    ShipWreckSlot = 4;
    Game.LevelClock = 900;
    StartSound(SirenSound, 3, 1);
    SetUpLevel(1);
    const bool both = mode >= 2;
    EXPECT_EQ(Ships[1].Energy, 14);
    EXPECT_EQ(Game.ShotCount[1], 0);
    EXPECT_EQ(Ships[0].Energy, both ? 14 : 3) << "mode " << int{mode};
    EXPECT_EQ(Ships[0].FlameTimer, both ? 0 : 9) << "mode " << int{mode};
    EXPECT_EQ(Game.HitCount[0], both ? 0 : 4) << "mode " << int{mode};
    EXPECT_EQ(Game.SaucerLevel[0], both ? 0 : 12) << "mode " << int{mode};
    // The state from here on is shared by the players, so it is reset in every mode.
    EXPECT_EQ(ShipWreckSlot, 0);
    EXPECT_EQ(Game.LevelClock, 0);
    EXPECT_EQ(Sounds.CurrentSound.Length(), 0);
    EXPECT_EQ(Sounds.SoundStep, 0);
  }
}

// A number is preceded by a space, but "RISIKO" is not. The Risiko flag hides the number without
// changing it.
TEST_F(LevelSetupTest, LevelTextOfTheCurrentPlayer) {
  Game.Level = {3, 12};
  EXPECT_EQ(LevelText(), " 3");
  Game.CurrentPlayer = 1;
  EXPECT_EQ(LevelText(), " 12");
  Game.RisikoLevel[1] = true;
  EXPECT_EQ(LevelText(), "RISIKO");
}

// Clears levels one after the other from a start level and lists what comes.
std::vector<std::pair<int16_t, bool>> LevelsAfter(int16_t start, int count) {
  // Only the number and the flag are advanced; no level is built. The list therefore shows the
  // pure sequence for player index 0.
  Game.Level[0] = start;
  Game.RisikoLevel[0] = false;
  std::vector<std::pair<int16_t, bool>> levels;
  for (int i = 0; i < count; ++i) {
    AdvanceLevelNumber(0);
    levels.emplace_back(Game.Level[0], Game.RisikoLevel[0]);
  }
  return levels;
}

// A multiple of three comes up twice, first with the flag and then without, so the number stands
// still for one advance: {3, true}, then {3, false}, then 4.
TEST_F(LevelSetupTest, EveryThirdLevelIsFirstPlayedAsRisiko) {
  using L = std::vector<std::pair<int16_t, bool>>;
  EXPECT_EQ(LevelsAfter(0, 9), (L{{1, false},
                                  {2, false},
                                  {3, true},
                                  {3, false},
                                  {4, false},
                                  {5, false},
                                  {6, true},
                                  {6, false},
                                  {7, false}}));
  // A game started at 3 plays 3 normally first and goes on to 4.
  EXPECT_EQ(LevelsAfter(3, 1), (L{{4, false}}));
  EXPECT_EQ(LevelsAfter(11, 2), (L{{12, true}, {12, false}}));
}

// SetUpLevel by itself turns gravity on for level 12 even as Risiko; SetUpAdvancedLevel has to
// take it back unless Scroll Lock is on.
TEST_F(LevelSetupTest, RisikoLevelsHaveNoGravityUnlessScrollLock) {
  for (const bool scrollLock : {false, true}) {
    SetScrollLock(scrollLock);
    Game.Level[0] = 11;
    Game.RisikoLevel[0] = false;
    // The number must be advanced before the set-up, which builds whatever level is current. From
    // 11, the first pair of calls gives 12 as Risiko and the second gives 12 played normally.
    AdvanceLevelNumber(0);
    SetUpAdvancedLevel(0);
    EXPECT_TRUE(IsTrickleLevel(0));
    EXPECT_EQ(Game.GravityOn[0], scrollLock);
    AdvanceLevelNumber(0);
    SetUpAdvancedLevel(0);
    EXPECT_FALSE(Game.RisikoLevel[0]);
    EXPECT_TRUE(Game.GravityOn[0]);  // level 12 played normally pulls
  }
}

TEST_F(LevelSetupTest, BrakeDividesBothScoresAndWearsOff) {
  Game.BrakeFactor = 8;
  // Each step holds the factor in force and the first score after the division: 8000 / 8 = 1000, /
  // 4 = 250, / 2 = 125, and / 1 leaves 125.
  const std::pair<uint8_t, uint16_t> steps[] = {{8, 1000}, {4, 250}, {2, 125}, {1, 125}};
  Game.Score = {8000, 801};
  for (const auto& [brake, score0] : steps) {
    EXPECT_EQ(Game.BrakeFactor, brake);
    ApplyBrakePenalty();
    EXPECT_EQ(Game.Score[0], score0);
    // Halves the factor, but not below 1. It must come after the penalty, or the first division
    // would already use 4.
    FinishLevelAdvance();
  }
  // Each division drops its remainder: 801 gives 100, then 25, then 12.
  EXPECT_EQ(Game.Score[1], 801 / 8 / 4 / 2);
  EXPECT_EQ(Game.BrakeFactor, 1);
}

TEST_F(LevelSetupTest, TurnPassesInModeOneOnlyToAPlayerWithShips) {
  struct Case {
    uint8_t Mode;
    int16_t OtherLives;
    uint8_t Next;
  };
  // The other player gets the turn only in mode 1, and with 0 lives still does; only -1 counts as
  // out. In every other mode the turn stays where it was.
  const Case cases[] = {{1, 0, 1}, {1, 2, 1}, {1, -1, 0}, {0, 2, 0}, {2, 2, 0}, {3, 2, 0}};
  for (const Case& c : cases) {
    Stored.GameMode = c.Mode;
    Game.CurrentPlayer = 0;
    Game.Lives = {1, c.OtherLives};
    Game.Level = {4, 9};
    Game.EggCount = {5, 6};
    Game.SaucerPressure = {40, 50};
    AdvanceLevelNumber(0);
    SetUpAdvancedLevel(0);
    EXPECT_EQ(Game.CurrentPlayer, c.Next) << "mode " << int{c.Mode} << " lives " << c.OtherLives;
    // The egg count is cleared for the player whose turn comes, not for the one who finished the
    // level. The other player keeps theirs.
    EXPECT_EQ(Game.EggCount[c.Next], 0);
    EXPECT_EQ(Game.EggCount[1 - c.Next], c.Next == 0 ? 6 : 5);
    EXPECT_EQ(Game.Level, (PerPlayer<int16_t>{5, 9}));  // the other player's level is untouched
    // Saucer pressure is checked only after this last stage of the advance, and it too is cleared
    // just for the player who is next.
    FinishLevelAdvance();
    EXPECT_EQ(Game.SaucerPressure[c.Next], 0);
    EXPECT_EQ(Game.SaucerPressure[1 - c.Next], c.Next == 0 ? 50 : 40);
  }
}

// In mode 1 each player has an object list that must survive the other's level change.
TEST_F(LevelSetupTest, ModeOneKeepsTheOtherPlayersObjects) {
  Stored.GameMode = 1;
  Game.Level = {0, 8};
  SetUpLevel(0);
  SetUpLevel(1);
  ASSERT_EQ(ObjectCount(1), 4);
  // Comparing the head pointer shows that the list was left alone, which an equal count of rebuilt
  // objects would not.
  const SpaceObject* first = ObjectHead[1];
  AdvanceLevelNumber(0);
  SetUpAdvancedLevel(0);
  // Player index 0 moved from level 0 to 1, so two new rocks are there although the turn has
  // passed on.
  EXPECT_EQ(ObjectCount(0), 2);
  EXPECT_EQ(ObjectHead[1], first);
  EXPECT_EQ(ObjectCount(1), 4);
}

TEST(SweepPicture, IsAFixedBandInAllSixteenColours) {
  const auto& picture = SweepPicture();
  ASSERT_EQ(picture.size(), 123u * 23u);
  std::set<uint8_t> colours(picture.begin(), picture.end());
  // Sixteen different values with a maximum of 15 can only be 0 to 15, each used at least once.
  EXPECT_EQ(colours.size(), 16u);
  EXPECT_LE(*colours.rbegin(), 15);
  // Patches, not noise: most pixels share the colour of their right neighbour.
  int same = 0;
  // The last column has no right neighbour, so a row has 122 pairs. The limit below is three
  // quarters of 122 * 23 = 2806 pairs, or 2104.
  for (int y = 0; y < SweepPictureHeight; ++y) {
    for (int x = 0; x + 1 < SweepPictureWidth; ++x) {
      same += picture[y * 123 + x] == picture[y * 123 + x + 1];
    }
  }
  EXPECT_GT(same, 122 * 23 * 3 / 4);
}

TEST_F(LevelSetupTest, EndBoxWithAKeyWaitingRunsOneStepAndConsumesIt) {
  Stored.GameMode = 1;
  Stored.SoundLevel = 0;
  StartSound(SirenSound, 1, 1);
  // The key is waiting before the box opens, so the animation ends after its first step and the
  // test needs no clock.
  Keyboard().TypeCharacter('x');
  ShowEndBox(1);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(Sounds.CurrentSound.Length(), 0);  // silenced
  EXPECT_EQ(Screen().At(201, 301), 1);         // the blue box
  EXPECT_EQ(Screen().At(200, 325), 14);        // its outline in player 2's colour
  SaveScreenForViewing("end_box");
}

// The first call, ended at once by a waiting key, supplies the box without any animation as the
// reference. The second runs the full sweep and must end with the same pixels. The 1164 steps of
// 15 ms take about 17.5 s, or some 318 ticks before the key polls are added.
TEST_F(LevelSetupTest, EndBoxSweepShowsThePictureAndLeavesTheBoxAsItWas) {
  Keyboard().TypeCharacter('x');
  ShowEndBox(0);
  const Framebuffer boxAlone = Screen();

  // Wipes the reference box from the screen, so the second call has to draw its own.
  ClearDevice();
  // True only if every pixel of the picture stands at its final place, with the top left at (252,
  // 313); a partly swept picture does not count.
  auto pictureShows = [] {
    for (int y = 0; y < SweepPictureHeight; ++y) {
      for (int x = 0; x < SweepPictureWidth; ++x) {
        if (Screen().At(252 + x, 313 + y) != SweepPicture()[y * SweepPictureWidth + x])
          return false;
      }
    }
    return true;
  };
  bool pictureSeen = false;
  // The picture is gone again when ShowEndBox returns, so it has to be caught during the waits in
  // between.
  host_.OnWait([&](int64_t) {
    if (pictureSeen || !pictureShows()) return;
    pictureSeen = true;
    SaveScreenForViewing("end_box_picture");
  });
  // A sweep step takes 15 ms and a key poll: the four phases (1164 steps) are over by tick 350, and
  // the next smear starts only about 60 ticks later.
  host_.PressAt(370, Key::Space);
  host_.StopAtTick(500);
  ShowEndBox(0);
  EXPECT_TRUE(pictureSeen);
  EXPECT_FALSE(KeyPressed());
  // Compares the whole screen, so any trace of the sweep outside the box would show as well.
  EXPECT_TRUE(Screen().Pixels == boxAlone.Pixels);
}

}  // namespace
}  // namespace korvanex
