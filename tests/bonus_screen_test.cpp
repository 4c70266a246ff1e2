// The bonus screen: the picture's extent and colours, the bonus, the brake and the level advance.
#include "screens/bonus_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/game_state.h"
#include "gameplay/level_setup.h"
#include "gameplay_test_support.h"
#include "screen_test_support.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

using testing::CountColour;
using testing::CountLit;
using testing::KeepPicture;

TEST(BonusChartExtent, RowsAndColumnsByLevel) {
  struct Case {
    int level;
    int rows;
    int cols;
  };
  const std::vector<Case> cases = {
      {0, 10, 50},    {1, 23, 150},   {2, 36, 250},  {3, 49, 350},   {4, 62, 450},  {5, 75, 50},
      {13, 179, 350}, {14, 192, 450}, {15, 200, 50}, {16, 200, 150}, {30, 200, 50}, {99, 200, 450},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BonusChartRows(c.level), c.rows) << c.level;
    EXPECT_EQ(BonusChartColumns(c.level), c.cols) << c.level;
  }
}

TEST(BonusChartExtent, HeightBands) {
  struct Case {
    int height;
    int band;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0}, {1, 1}, {37, 1}, {38, 1}, {75, 1}, {76, 2}, {227, 5}, {228, 6}, {265, 6}}) {
    EXPECT_EQ(HeightBand(c.height), c.band) << c.height;
  }
}

// A level has just been cleared: the bonus screen runs with its closing key at tick 100.
class BonusScreenTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Stored.GameMode = 0;
    ResetGame();
  }
  void Cleared(int p, int level, int shots, int hits) {
    Game.Level[p] = static_cast<int16_t>(level);
    Game.ShotCount[p] = static_cast<int16_t>(shots);
    Game.HitCount[p] = static_cast<int16_t>(hits);
  }
  void Show(int64_t keyTick = 100) {
    host_.PressAt(keyTick, Key::Space);
    host_.StopAtTick(keyTick + 1000);
    try {
      ShowBonus();
    } catch (const HeadlessStop&) {
      ADD_FAILURE() << "the bonus screen did not return";
    }
  }
};

TEST_F(BonusScreenTest, ALevelThreeBonusAtSeventyFivePercent) {
  Cleared(0, 3, 4, 3);
  Game.Score[0] = 1000;
  ASSERT_EQ(RockCount(0), 3);
  Show();
  KeepPicture("bonus_level3");
  EXPECT_EQ(Game.Score[0], 1000 + 4 * 75);
  EXPECT_EQ(Game.Level[0], 4);  // the level advance ran
  EXPECT_FALSE(Game.RisikoLevel[0]);
  // A landscape grew in the lower part of the screen.
  EXPECT_GT(CountLit(0, 150, 639, 479), 500);
}

TEST_F(BonusScreenTest, AZeroHitRateGivesNoBonusAndAFlatLightBluePlane) {
  Cleared(0, 4, 10, 0);
  Game.Score[0] = 700;
  Show();
  KeepPicture("bonus_flat");
  EXPECT_EQ(Game.Score[0], 700);
  // Level 4: rows 0 to 62, columns 0 to 450, every height 0.
  const int lightBlue = CountColour(0, 475 - 62, 639, 475, 9);
  EXPECT_GT(lightBlue, 450 * 20);
  EXPECT_EQ(CountLit(0, 400, 639, 479), lightBlue);
}

TEST_F(BonusScreenTest, TheChartsRowsAndColumnsByLevel) {
  struct Case {
    int level;
    int topRowY;    // y of the highest row: 475 - rows (heights are 0)
    int rightmost;  // x of the rightmost point: cols + rows
  };
  for (const Case& c : std::vector<Case>{{0, 465, 60}, {1, 453, 172}, {14, 283, 639}}) {
    ClearDevice();
    Cleared(0, c.level, 1, 0);  // no hits: a flat plane whose extent is easy to see
    DrawBonusChart(0.5, 1.5, 0, 0);
    KeepPicture("bonus_chart_level" + std::to_string(c.level));
    EXPECT_GT(CountColour(0, c.topRowY, 639, c.topRowY, 9), 0) << c.level;
    EXPECT_EQ(CountLit(0, 150, 639, c.topRowY - 1), 0) << c.level;
    EXPECT_GT(CountColour(c.rightmost, 150, c.rightmost, 479, 9), 0) << c.level;
    if (c.rightmost < 639) {
      EXPECT_EQ(CountLit(c.rightmost + 1, 150, 639, 479), 0) << c.level;
    }
  }
}

TEST_F(BonusScreenTest, TheSurfaceFollowsItsShapeParameters) {
  Cleared(0, 0, 1, 1);
  DrawBonusChart(0.7, 2.5, 0, 0);
  for (const auto& [u, v] : std::vector<std::pair<Real, Real>>{{0, 0}, {1, 1}, {-5, -5}, {2, -3}}) {
    EXPECT_DOUBLE_EQ(SurfaceHeight(u, v), std::cos(0.7 * u) * v / 3.2 * u - std::sin(2.5 * v));
  }
}

TEST_F(BonusScreenTest, AKeyEndsThePictureButTheBonusIsAddedInFull) {
  Cleared(0, 14, 2, 2);   // 100 %: a tall picture of 97 rows
  Game.Score[0] = 65500;  // the sum wraps at 16 bits
  const int rocks = RockCount(0) + 1;
  // The key arrives while the rows are drawn (each row's key poll lets a millisecond pass).
  host_.PressAt(1, Key::Space);
  host_.PressAt(100, Key::Space);
  host_.StopAtTick(1000);
  ShowBonus();
  EXPECT_EQ(Game.Score[0], static_cast<uint16_t>(65500 + rocks * 100));
  // The rows near the back were never drawn.
  EXPECT_EQ(CountLit(400, 150, 639, 300), 0);
}

TEST_F(BonusScreenTest, TheBrakeDividesTheScoresAndWearsOff) {
  Cleared(0, 3, 4, 3);
  Game.Score[0] = 1000;
  Game.BrakeFactor = 4;
  Show();
  EXPECT_EQ(Game.Score[0], (1000 + 300) / 4);
  EXPECT_EQ(Game.BrakeFactor, 2);
}

TEST_F(BonusScreenTest, TakingTurnsPassesTheTurnOrNot) {
  Stored.GameMode = 1;
  Cleared(0, 0, 1, 1);
  Game.Lives = {1, 0};
  Show();
  KeepPicture("bonus_turns");
  EXPECT_EQ(Game.CurrentPlayer, 1);  // "Spielerwechsel !"

  Cleared(1, 0, 1, 1);
  Game.Lives = {-1, 2};  // the other player is out: the same player goes on
  Show(300);
  EXPECT_EQ(Game.CurrentPlayer, 1);
  EXPECT_EQ(Game.Level[1], 1);
}

TEST_F(BonusScreenTest, TheSecondPlayersBonusUsesHisOwnLevel) {
  Stored.GameMode = 1;
  Game.CurrentPlayer = 1;
  Game.Lives = {0, 0};
  Cleared(0, 0, 1, 1);
  Cleared(1, 3, 2, 1);  // four rocks at 50 %
  Game.Score = {100, 200};
  Show();
  EXPECT_EQ(Game.Score[0], 100);  // the first player's rate counts only when he cleared
  EXPECT_EQ(Game.Score[1], 200 + 4 * 50);
}

TEST_F(BonusScreenTest, BothShipsShareTheLevelAndSplitTheHits) {
  Stored.GameMode = 2;
  Cleared(0, 3, 10, 30);
  Game.ShotCount[1] = 5;
  Game.HitCount[1] = 10;
  Game.Score = {0, 0};
  Show();
  EXPECT_EQ(Game.Score[0], 4 * 75);
  EXPECT_EQ(Game.Score[1], 4 * 25);
}

}  // namespace
}  // namespace korvanex
