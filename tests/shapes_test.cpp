// Tests of shapes and arrivals: outlines, random speeds, far points, scattering, trickle and
// splits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "objects/motion.h"
#include "objects/shapes.h"
#include "objects_test_support.h"

namespace korvanex::testing {
namespace {

using ShapesTest = ObjectsTest;

// At this size no random push is left, so the outline must not depend on the seed.
TEST_F(ShapesTest, SizeSixIsAlwaysTheSameHexagon) {
  // Six corners and the first one again: the seventh point closes the outline.
  const std::array<Point, 7> expected = {Point{0, 3},   Point{3, 2},  Point{3, -1}, Point{0, -3},
                                         Point{-3, -2}, Point{-3, 1}, Point{0, 3}};
  for (uint32_t seed = 1; seed < 50; ++seed) {
    // The factor spreads the seeds out, from 7919 to 388031, instead of trying 49 neighbours.
    Randomize(seed * 7919);
    std::array<Point, 7> shape{};
    MakeShape(shape, 6, 1);
    EXPECT_EQ(shape, expected);
  }
}

// Base holds the corners before any push, without the closing point. PushLimit is exclusive: with
// 9 a corner moves by 0 to 8, and with 1 it stays where it is.
struct ShapeCase {
  int Size;
  int PushLimit;
  std::array<Point, 6> Base;
};

// The direction each corner is pushed in: outward, the top corner to the right as well, the
// bottom corner never sideways.
constexpr std::array<Point, 6> PushDirection = {Point{0, 1},  Point{1, 1},   Point{1, -1},
                                                Point{1, -1}, Point{-1, -1}, Point{-1, 1}};

// Measures every push along its outward direction, so a correct one is never negative. Over many
// draws both ends of the range must turn up exactly, which catches a limit that is one off as well
// as a push inward.
TEST_F(ShapesTest, CornersArePushedOutwardFromTheBaseHexagonByLessThanTheLimit) {
  const ShapeCase cases[] = {
      {18, 9, {Point{0, 15}, {13, 8}, {13, -7}, {0, -15}, {-13, -8}, {-13, 7}}},
      {13, 6, {Point{0, 10}, {9, 5}, {9, -5}, {0, -10}, {-9, -5}, {-9, 5}}},
      {8, 4, {Point{0, 5}, {4, 3}, {4, -2}, {0, -5}, {-4, -3}, {-4, 2}}},
      {25, 3, {Point{0, 22}, {19, 11}, {19, -11}, {0, -22}, {-19, -11}, {-19, 11}}},
      {5, 1, {Point{0, 2}, {2, 1}, {2, -1}, {0, -2}, {-2, -1}, {-2, 1}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.Size));
    // Entry 2 * i is the x of corner i and entry 2 * i + 1 its y.
    std::array<int, 12> least;
    std::array<int, 12> most;
    // Start values far outside any push, so the first draw replaces them.
    least.fill(1000);
    most.fill(-1000);
    for (int draw = 0; draw < 400; ++draw) {
      std::array<Point, 7> shape{};
      MakeShape(shape, c.Size, 1);
      ASSERT_EQ(shape[6], shape[0]);
      for (int i = 0; i < 6; ++i) {
        // The bottom corner has direction 0 sideways. It is multiplied by 1 instead, as a product
        // with 0 would hide a wrong move.
        const int pushX =
            (shape[i].X - c.Base[i].X) * (PushDirection[i].X == 0 ? 1 : PushDirection[i].X);
        // Y grows downward, so a top corner moved from -15 to -20 with direction -1 gives a push
        // of 5.
        const int pushY = (shape[i].Y - c.Base[i].Y) * PushDirection[i].Y;
        least[2 * i] = std::min(least[2 * i], pushX);
        most[2 * i] = std::max(most[2 * i], pushX);
        least[2 * i + 1] = std::min(least[2 * i + 1], pushY);
        most[2 * i + 1] = std::max(most[2 * i + 1], pushY);
      }
    }
    for (int axis = 0; axis < 12; ++axis) {
      SCOPED_TRACE("corner " + std::to_string(axis / 2) + (axis % 2 == 0 ? " x" : " y"));
      EXPECT_EQ(least[axis], 0);
      // Axis 0 is the bottom corner's x, which must not move at all. Every other axis has to reach
      // the limit less one, 8 for size 18.
      EXPECT_EQ(most[axis], axis == 0 ? 0 : c.PushLimit - 1);
    }
  }
}

struct SpeedCase {
  Real LevelSpeed;
  uint8_t Brake;
  Real LeastSum;  // the sum of the two magnitudes is always above it
};

// Checks two bounds at once: neither part of the speed may be too large, and the two together may
// not be so small that the object hardly moves. The brake divides both.
TEST_F(ShapesTest, RandomSpeedStaysInItsBoundsAndIsDividedByTheBrake) {
  const SpeedCase cases[] = {
      {0.75, 1, 0.99}, {0.75, 8, 0.99 / 8}, {3.0, 2, 0.99 / 2}, {-1.0, 1, 0.99}};
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE("level speed " + std::to_string(c.LevelSpeed) + " brake " +
                 std::to_string(c.Brake));
    Game.LevelSpeed[0] = c.LevelSpeed;
    Game.BrakeFactor = c.Brake;
    // For a level speed of 0.75 this is 0.8 * 3.25 = 2.6 without a brake and 0.325 with a brake of
    // 8. A level speed of -1 still leaves 1.2.
    const Real most = 0.8 * (c.LevelSpeed + 2.5) / c.Brake;
    Real smallestSum = 100;
    Real largest = 0;
    for (int draw = 0; draw < 5000; ++draw) {
      SpaceObject object;
      RandomSpeed(object);
      const Real sum = std::fabs(object.VX) + std::fabs(object.VY);
      ASSERT_GT(sum, c.LeastSum);
      ASSERT_LE(std::fabs(object.VX), most);
      ASSERT_LE(std::fabs(object.VY), most);
      smallestSum = std::min(smallestSum, sum);
      largest = std::max({largest, std::fabs(object.VX), std::fabs(object.VY)});
    }
    EXPECT_LT(smallestSum, c.LeastSum * 1.1);  // the bound is reached, not merely respected
    // The larger part alone must come within 2 percent of the bound on one axis or the other, so a
    // range that is too narrow fails as well.
    EXPECT_GT(largest, most * 0.98);
  }
}

TEST_F(ShapesTest, RandomFarPointIsAlwaysOnScreenOutsideTheDiamond) {
  int nearest = 1000;
  for (int draw = 0; draw < 20000; ++draw) {
    // Starts off the screen, so a value left unset would fail the range check.
    int x = -1;
    int y = -1;
    RandomFarPoint(x, y, SpawnDistance);
    ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480) << x << ", " << y;
    // The distance is the sum of both offsets from the centre, which makes the forbidden area a
    // diamond and not a circle.
    const int distance = std::abs(x - 320) + std::abs(y - 240);
    ASSERT_GT(distance, 200);
    nearest = std::min(nearest, distance);
  }
  // Points just outside the edge must occur too; otherwise the area kept free would be larger than
  // intended.
  EXPECT_LE(nearest, 203);
  int x = 0;
  int y = 0;
  RandomFarPoint(x, y, 5000);  // farther than any point: the farthest corner region still answers
  // 560 is 320 + 240, the largest such distance on the screen, and only the pixel (0, 0) has it.
  EXPECT_GE(std::abs(x - 320) + std::abs(y - 240), 560);
}

TEST_F(ShapesTest, ScatterMovesEggsOnlyWhenNearTheMiddleColumn) {
  // Each pair is x before and after. Less than 40 from column 320 an egg moves 100 to the left:
  // 359 becomes 259, but 360 and 280 are exactly 40 away and stay.
  const std::vector<std::pair<Real, Real>> eggs = {{300, 200}, {359, 259}, {360, 360},
                                                   {280, 280}, {281, 181}, {320, 220}};
  for (const auto& [from, to] : eggs) {
    SpaceObject* egg = MakeStill(static_cast<int>(from), 100, 18, 5);
    egg->State = EggState;
  }
  ScatterObjects();
  auto list = ListOf(0);
  ASSERT_EQ(list.size(), eggs.size());
  for (size_t i = 0; i < eggs.size(); ++i) {
    EXPECT_EQ(list[i]->X, eggs[i].second) << "egg at " << eggs[i].first;
    EXPECT_EQ(list[i]->Y, 100);
    // An egg keeps its timer, unlike the other objects in the next test.
    EXPECT_EQ(list[i]->Timer, 5);
  }
}

TEST_F(ShapesTest, ScatterGivesOtherObjectsAFarPlaceAFreshSpeedAndEndsTheirPhases) {
  const int sizes[] = {18, 13, 8, 6, 20};
  for (const int size : sizes) {
    SpaceObject* object = MakeStill(320, 240, size, 100);
    // One object is put in the middle of a phase, so that scattering has something to end.
    object->State = size == 8 ? 3 : 0;
  }
  Randomize(555);
  ScatterObjects();
  // The same seed replays the same random numbers. The loop must therefore draw as scattering
  // does: object by object in list order, the point first and then the speed. One extra draw would
  // put every later object off.
  Randomize(555);
  for (const SpaceObject* object : ListOf(0)) {
    SCOPED_TRACE("size " + std::to_string(object->Size));
    int x = 0;
    int y = 0;
    RandomFarPoint(x, y, SpawnDistance);
    SpaceObject expected;
    RandomSpeed(expected);
    // Of these sizes only 20 is a multiple of 5, and its speed is cut to 0.28 of the drawn one.
    const Real scale = object->Size % 5 == 0 ? 0.2 * 1.4 : 1.0;
    EXPECT_EQ(object->X, x);
    EXPECT_EQ(object->Y, y);
    EXPECT_NEAR(object->VX, expected.VX * scale, 1e-12);
    EXPECT_NEAR(object->VY, expected.VY * scale, 1e-12);
    EXPECT_EQ(object->Timer, 0);
  }
}

struct WaveCase {
  int16_t Total;
  int Large;
  int Medium;
  int Small;
};

// Runs whole waves to the end. In a wave of 12 the first 2 are large, the next 2 medium and the
// last 8 small; a wave of 2 is all large.
TEST_F(ShapesTest, ATrickleWaveComesLargeFirstThenMediumThenSmall) {
  for (const WaveCase c : {WaveCase{12, 2, 2, 8}, WaveCase{24, 4, 4, 16}, WaveCase{2, 2, 0, 0}}) {
    SCOPED_TRACE("wave " + std::to_string(c.Total));
    ResetObjects();
    Game.TrickleTotal[0] = c.Total;
    Game.TrickleLeft[0] = c.Total;
    std::vector<int> sizes;
    // Ends because each call lowers the count by one.
    while (Game.TrickleLeft[0] > 0) {
      FreeObjects(0);  // an empty list brings the next one at once
      // Set to a nonzero value each time, so the check below shows that every arrival resets it.
      Game.SaucerPressure[0] = 77;
      TrickleSpawn();
      ASSERT_NE(NewestObject, nullptr);
      sizes.push_back(NewestObject->Size);
      EXPECT_EQ(Game.SaucerPressure[0], 0);
    }
    std::vector<int> expected(c.Large, 18);
    expected.insert(expected.end(), c.Medium, 13);
    expected.insert(expected.end(), c.Small, 8);
    EXPECT_EQ(sizes, expected);
  }
}

// Left is the count before the arrival and decides the size: of 12, with 12 left a large one
// comes, with 10 a medium one and with 8 a small one. Smaller ones are followed by a shorter
// pause.
struct ArrivalCase {
  int16_t Left;
  int Size;
  uint8_t DarkColour;
  uint32_t Pause;
};

TEST_F(ShapesTest, EachArrivalFadesInFarAwayAndSetsWhenTheNextIsDue) {
  for (const ArrivalCase c :
       {ArrivalCase{12, 18, 2, 99}, ArrivalCase{10, 13, 3, 60}, ArrivalCase{8, 8, 5, 30}}) {
    SCOPED_TRACE("left " + std::to_string(c.Left));
    ResetObjects();
    // Removes the number written by the case before, which would otherwise be counted in the
    // corner.
    ClearDevice();
    Game.TrickleTotal[0] = 12;
    Game.TrickleLeft[0] = c.Left;
    Game.TrickleDue = 0;
    Delay(200);
    TrickleSpawn();
    const SpaceObject* object = NewestObject;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Size, c.Size);
    EXPECT_EQ(object->Colour, c.DarkColour);
    EXPECT_EQ(object->LineStyle, 4);
    EXPECT_EQ(object->LinePattern, 0);
    EXPECT_GT(std::abs(object->X - 320) + std::abs(object->Y - 240), 200);
    // The pause runs from the current tick, not from the old due tick of 0.
    EXPECT_EQ(Game.TrickleDue, TickCount() + c.Pause);
    EXPECT_EQ(Game.TrickleLeft[0], c.Left - 1);
    // The count left is written in the top right corner in the arrival's bright colour.
    int lit = 0;
    for (int y = 0; y <= 12; ++y) {
      // The bright colours lie 8 above the dark ones, so 2 is looked for as 10.
      for (int x = 620; x < 640; ++x) lit += Screen().At(x, y) == c.DarkColour + 8 ? 1 : 0;
    }
    EXPECT_GT(lit, 0);
  }
}

// The first arrival is a large one, so the next is due 99 ticks later. The steps below stop at
// exactly that tick and then go one past it.
TEST_F(ShapesTest, TheNextArrivalWaitsForItsTickUnlessTheListIsEmpty) {
  Game.TrickleTotal[0] = 12;
  Game.TrickleLeft[0] = 12;
  TrickleSpawn();
  ASSERT_EQ(ObjectCount(0), 1);
  TrickleSpawn();  // not yet due, and the list is not empty
  EXPECT_EQ(ObjectCount(0), 1);
  for (uint32_t i = 0; i < 99; ++i) NextTick();
  TrickleSpawn();  // the tick counter has reached the due tick, but is not past it
  EXPECT_EQ(ObjectCount(0), 1);
  NextTick();
  TrickleSpawn();
  EXPECT_EQ(ObjectCount(0), 2);

  // With the turn over, even an empty list brings nothing, and the count stays at 10 after the two
  // arrivals above.
  Game.TurnRunning = false;
  FreeObjects(0);
  TrickleSpawn();
  EXPECT_EQ(ObjectCount(0), 0);
  EXPECT_EQ(Game.TrickleLeft[0], 10);
}

TEST_F(ShapesTest, TheTrickleCountGoesDownEvenWhenNoObjectCanBeMade) {
  // With no room in the pool every attempt to make an object fails.
  SetObjectPoolCapacity(0);
  Game.TrickleTotal[0] = 6;
  Game.TrickleLeft[0] = 6;
  TrickleSpawn();
  EXPECT_EQ(NewestObject, nullptr);
  // A failed arrival is used up like any other, so a wave still comes to its end when the pool is
  // full.
  EXPECT_EQ(Game.TrickleLeft[0], 5);
}

// First lies up and to the right, Second down and to the left, each one Size away on both axes:
// (300, 200) with 18 gives (318, 182) and (282, 218).
struct SplitCase {
  Real X;
  Real Y;
  int Size;
  Point First;
  Point Second;
};

TEST_F(ShapesTest, SplitPiecesStartOnTheDiagonalOneSizeAway) {
  const SplitCase cases[] = {
      {300, 200, 18, {318, 182}, {282, 218}},
      {100.5, 50.5, 13, {114, 38}, {88, 64}},  // halves away from zero
      {635, 10, 18, {653, -8}, {617, 28}},     // a piece may start off the screen
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.Size) + " at " + std::to_string(c.X));
    ResetObjects();
    // The rock is a local object outside the list, so the list afterwards holds nothing but its
    // pieces.
    SpaceObject rock;
    rock.X = c.X;
    rock.Y = c.Y;
    rock.Size = static_cast<int16_t>(c.Size);
    SplitRock(rock);
    const auto pieces = ListOf(0);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->X, c.First.X);
    EXPECT_EQ(pieces[0]->Y, c.First.Y);
    EXPECT_EQ(pieces[1]->X, c.Second.X);
    EXPECT_EQ(pieces[1]->Y, c.Second.Y);
    // Each split goes one step down the sizes: 18 gives 13, and 13 gives 8.
    EXPECT_EQ(pieces[0]->Size, c.Size - 5);
    EXPECT_EQ(pieces[1]->Size, c.Size - 5);
  }
}

TEST_F(ShapesTest, APieceStartedPastTheRightEdgeWrapsOnItsFirstMove) {
  SpaceObject rock;
  rock.X = 635;
  rock.Y = 100;
  rock.Size = 18;
  SplitRock(rock);
  // The head of the list is the piece on the right, placed at 635 + 18 = 653, already past the
  // edge.
  SpaceObject* piece = ObjectHead[0];
  // A known speed replaces the piece's own, so the result of the move is exact.
  piece->VX = 0.5;
  piece->VY = 0;
  UpdateObjects();
  // The overshoot is not carried over: from 653.5 the piece goes to exactly -5, just left of the
  // screen.
  EXPECT_EQ(piece->X, -5);
}

// Size 8 is the end of the chain, so splitting it must leave the list empty.
TEST_F(ShapesTest, SmallRocksDoNotSplit) {
  SpaceObject rock;
  rock.X = 100;
  rock.Y = 100;
  rock.Size = 8;
  SplitRock(rock);
  EXPECT_EQ(ObjectHead[0], nullptr);
}

}  // namespace
}  // namespace korvanex::testing
