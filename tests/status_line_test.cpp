// The status line: number text, hit rates, free ships with wrapping scores, what each half shows.
#include "screens/status_line.h"

#include <gtest/gtest.h>

#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "sound/sound.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

TEST(IntToText, DecimalDigitsWithoutSignOrPadding) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {3000, "3000"}, {65535, "65535"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(IntToText(value), text);
}

class StatusLineTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Game.TitleDemo = false;
    Stored.SoundLevel = 0;
  }

  // Colour-c pixels in the rectangle of the bottom line.
  static int CountPixels(int x1, int x2, int colour) {
    int count = 0;
    for (int y = 460; y < ScreenHeight; ++y) {
      for (int x = x1; x <= x2; ++x) count += Screen().At(x, y) == colour;
    }
    return count;
  }
};

TEST_F(StatusLineTest, HitPercentRoundsHalvesUpAndSharesHitsWhenBothFly) {
  struct Case {
    uint8_t Mode;
    int16_t Shots0, Hits0, Shots1, Hits1;
    int Percent0, Percent1;
  };
  const Case cases[] = {
      {0, 4, 3, 0, 0, 75, 0},     {0, 8, 1, 0, 0, 13, 0},      // 12.5 shows as 13
      {0, 0, 0, 0, 0, 0, 0},      {0, 5, 0, 0, 0, 0, 0},       // no shots or no hits: nothing
      {0, 3, 1, 0, 0, 33, 0},     {1, 2, 3, 6, 1, 150, 17},    // not capped at 100
      {2, 50, 30, 1, 10, 75, 25}, {3, 1, 30, 99, 10, 75, 25},  // share, whatever the shots
      {2, 0, 30, 5, 10, 0, 25},   {3, 7, 1, 7, 2, 33, 67},
  };
  for (const Case& c : cases) {
    Stored.GameMode = c.Mode;
    Game.ShotCount = {c.Shots0, c.Shots1};
    Game.HitCount = {c.Hits0, c.Hits1};
    EXPECT_EQ(HitPercent(0), c.Percent0)
        << "mode " << int{c.Mode} << " " << c.Shots0 << "/" << c.Hits0;
    EXPECT_EQ(HitPercent(1), c.Percent1)
        << "mode " << int{c.Mode} << " " << c.Shots1 << "/" << c.Hits1;
  }
}

TEST_F(StatusLineTest, FreeShipStep) {
  struct Case {
    uint16_t Score, FreeShipAt;
    int16_t Lives;
    bool Grant;
    uint16_t NextFreeShipAt;
    int16_t LivesAfter;
    bool Sound;
  };
  const Case cases[] = {
      {2999, 3000, 2, false, 3000, 2, false},  // not yet
      {3000, 3000, 2, false, 6000, 3, true},   // equality earns the ship
      {7000, 3000, 2, false, 6000, 3, true},   // one ship per call, however far passed
      {7000, 6000, 3, false, 9000, 4, true},   // the next call earns the second
      {5000, 3000, 9, false, 6000, 9, false},  // nine lives: the threshold moves on silently
      {100, 3000, 2, true, 3000, 3, true},     // a granted ship leaves the threshold
      {100, 3000, 9, true, 3000, 9, false},    // granted at nine: nothing
      {64000, 63000, 1, false, 464, 2, true},  // the threshold wraps like the score
      {1000, 464, 1, false, 3464, 2, true},    // and so a wrapped threshold is passed at once
      {0, 0, -1, false, 3000, 0, true},        // a player who is out is given a ship back
  };
  for (const Case& c : cases) {
    ResetSound();
    Game.Score[0] = c.Score;
    Game.FreeShipAt[0] = c.FreeShipAt;
    Game.Lives[0] = c.Lives;
    DrawStatus(c.Grant, 0);
    EXPECT_EQ(Game.FreeShipAt[0], c.NextFreeShipAt) << c.Score << " at " << c.FreeShipAt;
    EXPECT_EQ(Game.Lives[0], c.LivesAfter) << c.Score << " at " << c.FreeShipAt;
    EXPECT_EQ(Sounds.CurrentSound.Bytes == FreeShipSound.Bytes, c.Sound)
        << c.Score << " at " << c.FreeShipAt;
  }
}

TEST_F(StatusLineTest, FreeShipSoundObeysTheSoundLevel) {
  Stored.SoundLevel = 3;
  Game.Score[0] = 3000;
  Game.FreeShipAt[0] = 3000;
  DrawStatus(false, 0);
  EXPECT_EQ(Game.Lives[0], 1);
  EXPECT_EQ(Sounds.CurrentSound.Length(), 0);
}

TEST_F(StatusLineTest, ShipIconsShowSpareShipsUpToFive) {
  Game.FreeShipAt = {3000, 3000};
  auto iconPixels = [](int16_t lives) {
    ClearDevice();
    Game.Lives[0] = lives;
    DrawStatus(false, 0);
    return CountPixels(0, 151, 12);
  };
  const int one = iconPixels(0);
  ASSERT_GT(one, 0);
  EXPECT_EQ(iconPixels(-1), 0);
  EXPECT_EQ(iconPixels(2), 3 * one);
  EXPECT_EQ(iconPixels(4), 5 * one);
  EXPECT_EQ(iconPixels(8), 5 * one);
}

TEST_F(StatusLineTest, BombIconAndRateShowOnlyWhenThere) {
  Game.FreeShipAt = {3000, 3000};
  Game.Lives[0] = -1;
  Game.Score[0] = 5;
  DrawStatus(false, 0);
  const int plainWhite = CountPixels(0, 151, 15);
  EXPECT_EQ(CountPixels(0, 151, 12), 0);
  Game.BombReady[0] = true;
  Game.ShotCount[0] = 4;
  Game.HitCount[0] = 3;
  DrawStatus(false, 0);
  EXPECT_GT(CountPixels(0, 151, 12), 0);           // the bomb icon
  EXPECT_GT(CountPixels(0, 151, 15), plainWhite);  // " 75%" follows the score
}

TEST_F(StatusLineTest, HalvesDrawnByModeAndPlayer) {
  struct Case {
    uint8_t Mode;
    int Player;
    bool Left, Right;
  };
  const Case cases[] = {{0, 0, true, false}, {0, 1, false, true}, {1, 1, false, true},
                        {1, 0, true, false}, {2, 0, true, true},  {3, 1, true, true}};
  for (const Case& c : cases) {
    Stored.GameMode = c.Mode;
    Game.Lives = {2, 2};
    Game.FreeShipAt = {3000, 3000};
    ClearDevice();
    DrawStatus(false, c.Player);
    EXPECT_EQ(CountPixels(0, 151, 12) > 0, c.Left) << "mode " << int{c.Mode} << " p " << c.Player;
    EXPECT_EQ(CountPixels(487, 639, 14) > 0, c.Right)
        << "mode " << int{c.Mode} << " p " << c.Player;
  }
}

TEST_F(StatusLineTest, ClearScreenAndStatusEmptiesKeysAndSkipsTheLineInTheTitleDemo) {
  for (const bool demo : {true, false}) {
    SetColor(7);
    Bar(0, 0, 639, 479);
    Keyboard().TypeCharacter('x');
    Game.TitleDemo = demo;
    Game.Lives[0] = 2;
    ClearScreenAndStatus();
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(Screen().At(320, 100), 0);
    EXPECT_EQ(CountPixels(0, 151, 12) > 0, !demo);
  }
}

}  // namespace
}  // namespace korvanex
