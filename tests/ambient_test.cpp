// Stars, the gravity ring, the blinking leading score, saucer arrival, the bonus number's expiry.
#include <cmath>
#include <set>

#include "screens/status_line.h"
#include "ships/ambient.h"
#include "ships_test_support.h"

namespace korvanex::testing {
namespace {

// The tests set StarIndex, the tick phase or the pressure by hand, call TwinkleStar or
// AmbientStep, then read the game state or the screen. One StarIndex steers several effects: both
// the ring's radius and the colour of the blinking score follow from it.
class AmbientTest : public ShipsFixture {
 protected:
  void SetUp() override {
    ShipsFixture::SetUp();
    SetUserCharSize(6, 4, 6, 4);  // the text size in force during play
  }

  // The status line strip after `draw`, with the star pixels left out.
  template <typename Draw>
  static std::vector<uint8_t> StatusStripOf(Draw draw) {
    // Stars is read after `draw` has run, so a star moved by `draw` is masked at its new place. A
    // second strip drawn without moving stars is masked at the same pixels and can be compared
    // with the first.
    const auto pixels = PixelsOf(draw);
    std::vector<uint8_t> strip;
    for (int y = 467; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        bool star = false;
        for (const Point& s : Stars) star = star || (s.X == x && s.Y == y);
        // A star pixel becomes 0 instead of being dropped, which keeps every strip the same
        // length.
        strip.push_back(star ? 0 : pixels[y * ScreenWidth + x]);
      }
    }
    return strip;
  }

  // Sets the pressure to the top of its 16 bits so that one step is enough for an arrival. Returns
  // the head of the first player's list, which is the saucer only if the list was empty before,
  // and nullptr if nothing could be added.
  static SpaceObject* ArriveSaucer() {
    Game.SaucerPressure[0] = 65535;
    AmbientStep();
    return ObjectHead[0];
  }
};

TEST_F(AmbientTest, InitStarsDrawsEighteenStarsXThenYThenColour) {
  // Any value but 0, to show that InitStars resets the index.
  StarIndex = 5;
  Randomize(99);
  std::array<Point, 18> positions{};
  std::array<int, 18> colours{};
  for (int i = 0; i < 18; ++i) {
    const int x = static_cast<int>(Random(640));
    const int y = static_cast<int>(Random(480));
    positions[i] = Point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    colours[i] = 13 + static_cast<int>(Random(3));
  }
  // The same seed again makes InitStars draw the numbers recorded above; one draw more, fewer or
  // in another order would shift all later positions.
  Randomize(99);
  InitStars();
  EXPECT_EQ(Stars, positions);
  EXPECT_EQ(StarIndex, 0);
  for (int i = 0; i < 18; ++i) {
    bool drawnLater = false;
    // A later star on the same pixel paints over this one, so only the last star at a place can be
    // checked for its colour.
    for (int j = i + 1; j < 18; ++j) drawnLater = drawnLater || positions[j] == positions[i];
    if (!drawnLater) {
      EXPECT_EQ(Screen().At(positions[i].X, positions[i].Y), colours[i]);
    }
  }
}

TEST_F(AmbientTest, TwinkleMovesOneStarAndCyclesTheIndex) {
  InitStars();
  const Point old = Stars[17];
  StarIndex = 17;
  TwinkleStar();
  EXPECT_EQ(StarIndex, 0);
  // The new random place may be the old one, and then the pixel is rightly lit.
  if (!(Stars[17] == old)) {
    EXPECT_EQ(Screen().At(old.X, old.Y), 0);
  }
  const int colour = Screen().At(Stars[17].X, Stars[17].Y);
  EXPECT_GE(colour, 13);
  EXPECT_LE(colour, 15);
}

TEST_F(AmbientTest, GravityRingShrinksToNineAndGrowsToFortyFive) {
  Game.GravityOn[0] = true;
  SetColor(9);
  Circle(320, 240, 41);  // the ring of the previous beat
  // The radius is |8 - StarIndex| * 4 + 9 after the step: index 1 gives 37, index 8 the smallest
  // ring of 9, index 17 the largest of 45, and the wrap to 0 gives 41 again.
  const int radii[] = {37, 33, 29, 25, 21, 17, 13, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 41};
  for (int r : radii) {
    // Worked out before the step, while StarIndex still belongs to the ring that has to be erased.
    const int previous = std::abs(8 - StarIndex) * 4 + 9;
    TwinkleStar();
    EXPECT_EQ(Screen().At(320 + r, 240), 9) << "radius " << r;
    EXPECT_EQ(Screen().At(320, 240 - r), 9) << "radius " << r;
    if (previous != r) {
      EXPECT_EQ(Screen().At(320 + previous, 240), 0) << "radius " << previous;
    }
  }
}

TEST_F(AmbientTest, NoRingWithoutGravity) {
  // Eighteen steps take StarIndex once round, through each radius a ring could have.
  for (int i = 0; i < 18; ++i) TwinkleStar();
  EXPECT_EQ(CountPixels(9), 0);
}

TEST_F(AmbientTest, LeadingScoreBlinksWhereTheStatusLinePrintsIt) {
  struct Case {
    uint8_t mode;
    uint16_t score0, score1;
    int16_t lives0;
    uint8_t starIndex;  // on entry; the colour is grey when it becomes odd
    int player;         // whose score blinks, -1 for none
    int x;
    int colour;
  };
  // With two players the higher score blinks and a tie blinks nothing. In mode 0 the score must
  // exceed the 500 points of entry 19: 501 blinks, 500 does not, and the second score of 900 is
  // ignored. The first player's x is 9 * (lives + 2), at most 54: 2 lives give 36, -1 gives 9, 7
  // give 54.
  const Case cases[] = {
      {1, 100, 50, 2, 1, 0, 36, 15}, {1, 50, 100, 2, 1, 1, 502, 14}, {2, 50, 100, 2, 0, 1, 502, 7},
      {3, 100, 50, 9, 4, 0, 54, 7},  {3, 70, 70, 2, 1, -1, 0, 0},    {0, 600, 0, 7, 1, 0, 54, 15},
      {0, 500, 900, 2, 1, -1, 0, 0}, {0, 501, 0, -1, 3, 0, 9, 15},
  };
  Stored.Entries[19].Points = 500;
  for (const Case& c : cases) {
    Stored.GameMode = c.mode;
    Game.Score = {c.score0, c.score1};
    Game.Lives[0] = c.lives0;
    StarIndex = c.starIndex;
    const auto actual = StatusStripOf([] { TwinkleStar(); });
    const auto expected = StatusStripOf([&] {
      // Without a leader nothing is printed, so a score drawn by TwinkleStar would show as a
      // difference.
      if (c.player < 0) return;
      SetColor(c.colour);
      OutTextXY(c.x, 467, IntToText(Game.Score[c.player]));
    });
    EXPECT_EQ(actual, expected) << "mode " << int(c.mode) << " scores " << c.score0 << "/"
                                << c.score1;
  }
}

TEST_F(AmbientTest, SaucerPressureGrowsOnTheThirtySecondTick) {
  struct Case {
    uint32_t phase;
    bool risiko;
    uint16_t growth;
    uint8_t starIndexAfter;
  };
  // Phase 31 both adds pressure and moves StarIndex, phase 7 only moves StarIndex, and phase 30
  // does neither. A Risiko level slows the growth from 3 to 1.
  const Case cases[] = {{31, false, 3, 1}, {31, true, 1, 1}, {7, false, 0, 1}, {30, false, 0, 0}};
  for (const Case& c : cases) {
    Game.SaucerPressure[0] = 100;
    Game.RisikoLevel[0] = c.risiko;
    StarIndex = 0;
    // The wait comes last before the step, because the current tick decides what AmbientStep does.
    ASSERT_TRUE(WaitForTickPhase(32, c.phase));
    AmbientStep();
    EXPECT_EQ(Game.SaucerPressure[0], 100 + c.growth) << "phase " << c.phase;
    EXPECT_EQ(StarIndex, c.starIndexAfter);
  }
}

TEST_F(AmbientTest, NoSaucerArrivesOnTheFirstFourLevels) {
  for (int16_t level = 0; level <= 3; ++level) {
    Game.Level[0] = level;
    for (int frame = 0; frame < 20; ++frame) {
      Game.SaucerPressure[0] = 65535;
      AmbientStep();
      // About one tick, so the twenty frames meet different tick phases.
      Delay(55);
    }
  }
  EXPECT_EQ(ObjectCount(0), 0);
  EXPECT_EQ(Game.SaucerLevel[0], 0);
}

TEST_F(AmbientTest, ArrivalResetsThePressureAndCapsTheSaucerLevel) {
  Game.Level[0] = 4;
  Game.SaucerLevel[0] = 53;
  // Phase 0 stays clear of phase 31, where the pressure grows, so the values below come from the
  // arrival alone.
  ASSERT_TRUE(WaitForTickPhase(32, 0));
  SpaceObject* saucer = ArriveSaucer();
  // Twice the saucer level before the arrival, 2 * 53; the raised level would have given 110.
  EXPECT_EQ(Game.SaucerPressure[0], 106);
  EXPECT_EQ(Game.SaucerLevel[0], 55);
  EXPECT_TRUE(Sounds.CurrentSound.Bytes == SaucerSound.Bytes);
  ASSERT_NE(saucer, nullptr);
  EXPECT_EQ(ObjectCount(0), 1);
  EXPECT_EQ(saucer->Size, 8);
  EXPECT_EQ(saucer->Timer, 255);
  EXPECT_EQ(saucer->VY, 0);
  EXPECT_GE(saucer->Y, 10);
  EXPECT_LE(saucer->Y, 469);
  EXPECT_EQ(saucer->Shape, SaucerShape);
}

TEST_F(AmbientTest, SaucerSpeedGrowsWithLevelAndSaucerLevelAndFollowsTheBrake) {
  struct Case {
    uint8_t brake;
    int16_t level;
    int16_t saucerLevel;  // before the arrival
    Real speed;
  };
  // At level 4 brake 4 cuts the speed of 4.8 to a fifth, 0.96, while brake 8 leaves it at 4.8.
  const Case cases[] = {
      {2, 8, 6, 7.0 / 3}, {1, 4, 0, 4.8}, {4, 4, 0, 0.96}, {8, 4, 0, 4.8}, {1, 30, 55, 21.0}};
  ASSERT_TRUE(WaitForTickPhase(32, 0));
  for (const Case& c : cases) {
    ResetObjects();
    Game.BrakeFactor = c.brake;
    Game.Level[0] = c.level;
    Game.SaucerLevel[0] = c.saucerLevel;
    SpaceObject* saucer = ArriveSaucer();
    ASSERT_NE(saucer, nullptr);
    // The sign of VX depends on the side of entry, so only the size is compared.
    EXPECT_NEAR(std::abs(saucer->VX), c.speed, 1e-9) << "brake " << int(c.brake);
  }
}

TEST_F(AmbientTest, OddSaucersEnterFromTheRightEvenOnesFromTheLeft) {
  Game.Level[0] = 4;
  ASSERT_TRUE(WaitForTickPhase(32, 0));
  std::set<int> states;
  // Fixed seeds make the run repeatable, and a hundred of them are enough to bring up all seven
  // states.
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    ResetObjects();
    Randomize(seed);
    SpaceObject* saucer = ArriveSaucer();
    ASSERT_NE(saucer, nullptr);
    states.insert(saucer->State);
    if (saucer->State % 2 == 1) {
      EXPECT_EQ(saucer->X, 639);
      EXPECT_LT(saucer->VX, 0);
    } else {
      EXPECT_EQ(saucer->X, 0);
      EXPECT_GT(saucer->VX, 0);
    }
  }
  EXPECT_EQ(states, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(AmbientTest, ArrivalWithoutRoomForTheSaucerStillCounts) {
  // With no room in the pool the saucer itself is missing, but pressure and level change as for a
  // real arrival: 2 * 10 = 20, and 10 rises to 14.
  SetObjectPoolCapacity(0);
  Game.Level[0] = 9;
  Game.SaucerLevel[0] = 10;
  ASSERT_TRUE(WaitForTickPhase(32, 0));
  EXPECT_EQ(ArriveSaucer(), nullptr);
  EXPECT_EQ(Game.SaucerPressure[0], 20);
  EXPECT_EQ(Game.SaucerLevel[0], 14);
  SetObjectPoolCapacity(DefaultObjectPoolCapacity);
}

TEST_F(AmbientTest, FloatingNumberStaysSixtyFramesThenLowersTheSaucerLevel) {
  FloatingNumber = {300, 100, 45, 60, 14};
  DrawFloatingNumber(14);
  ASSERT_GT(CountPixelsNear(310, 105, 15, 14), 0);
  // Fifty-nine steps take Life from 60 to 1 and must leave the saucer level alone.
  for (int frame = 1; frame < 60; ++frame) {
    AmbientStep();
    ASSERT_EQ(FloatingNumber.Life, 60 - frame);
  }
  EXPECT_EQ(Game.SaucerLevel[0], 0);
  AmbientStep();
  EXPECT_EQ(FloatingNumber.Value, 0);
  EXPECT_EQ(FloatingNumber.X, 0);
  EXPECT_EQ(FloatingNumber.Colour, 0);
  EXPECT_EQ(FloatingNumber.Life, 0);
  // The level drops by 2 at the expiry and may go below zero.
  EXPECT_EQ(Game.SaucerLevel[0], -2);
  EXPECT_EQ(CountPixelsNear(310, 105, 15, 14), 0);
  // One more step shows that an expired number is not counted twice.
  AmbientStep();
  EXPECT_EQ(Game.SaucerLevel[0], -2);
}

}  // namespace
}  // namespace korvanex::testing
