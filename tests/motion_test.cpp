// Tests of the motion arithmetic: sign, wrapping at the edges, the gravity pull and aiming at
// ships.
#include <string>

#include "objects/motion.h"
#include "objects_test_support.h"

namespace korvanex::testing {
namespace {

using MotionTest = ObjectsTest;

// Feeds tables of hand-worked numbers through the motion functions and compares the results. Sign
// and the wrapping need only their argument, so they are plain tests. Gravity and aiming also read
// the shared Game, Stored and Ships, so they run on the fixture and set the values they depend on
// before each call.
TEST(SignTest, PositiveZeroNegative) {
  EXPECT_EQ(Sign(0.0), 0);
  EXPECT_EQ(Sign(-0.0), 0);
  // A value this small would become zero in a float, so this fails if Sign narrows its argument or
  // applies a tolerance.
  EXPECT_EQ(Sign(1e-300), 1);
  EXPECT_EQ(Sign(-1e-300), -1);
  EXPECT_EQ(Sign(12345.6), 1);
}

struct WrapCase {
  Real In;
  Real X;
  Real Y;
};

TEST(WrapTest, LeavingByMoreThanFivePixelsLandsExactlyOnTheOppositeLimit) {
  // The limits themselves stay put: 645 is kept on X, while 645.5 lands on -5. The overshoot is
  // not carried over, so 1000.25 also lands on -5.
  const WrapCase cases[] = {
      {645, 645, -5}, {645.5, -5, -5}, {-5, -5, -5},     {-5.01, 645, 485}, {485, 485, 485},
      {486, 486, -5}, {320, 320, 320}, {-300, 645, 485}, {1000.25, -5, -5}, {0, 0, 0},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.In));
    EXPECT_EQ(WrapX(c.In), c.X);
    EXPECT_EQ(WrapY(c.In), c.Y);
  }
}

struct GravityCase {
  const char* Name;
  Real X;
  Real Y;
  uint8_t Brake;
  Real Damping;
  Real ExpectedVX;
  Real ExpectedVY;
};

// Outside the band of 15 pixels around (320, 240) the pull is 500 / brake over a squared distance.
// In the "above and left" row the ship's offsets are 20 and 40, and each divisor adds twice the
// other offset: 20 + 80 and 40 + 40.
TEST_F(MotionTest, GravityPullsTowardsTheCentreAndDampsInsideTheBands) {
  // Start speeds are 1 and 2 on every case.
  const GravityCase cases[] = {
      {"both axes in the bands", 330, 240, 1, 0.9, 0.9, 1.8},
      {"right of the centre", 420, 240, 1, 0.9, 1 - 500.0 / (100 * 100), 1.8},
      {"left of the centre, brake 4", 220, 240, 4, 1.0, 1 + (500.0 / 4) / (100 * 100), 2},
      {"below the centre", 320, 300, 1, 0.95, 0.95, 2 - 500.0 / (60 * 60)},
      {"above and left, brake 2", 300, 200, 2, 1.0, 1 + 250.0 / ((20 + 80) * (20 + 80)),
       2 + 250.0 / ((40 + 40) * (40 + 40))},
      {"on the band's edge", 335, 255, 1, 0.5, 0.5, 1.0},
      {"just past the band's edge", 335.5, 240, 1, 0.5, 1 - 500.0 / (15.5 * 15.5), 1.0},
  };
  for (const GravityCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Game.BrakeFactor = c.Brake;
    Real vx = 1;
    Real vy = 2;
    ApplyGravity(vx, vy, c.X, c.Y, c.Damping);
    EXPECT_DOUBLE_EQ(vx, c.ExpectedVX);
    EXPECT_DOUBLE_EQ(vy, c.ExpectedVY);
  }
}

struct AimCase {
  const char* Name;
  Real ShipX;
  Real ShipY;
  Real Speed;
  Real VX;
  Real VY;
};

// The ratio is not multiplied by the speed: offsets of 200 and 50 at speed 2.5 give 2.5 and 50 /
// 200 = 0.25.
TEST_F(MotionTest, AimingGivesTheLongerAxisTheSpeedAndTheOtherTheRatio) {
  // The object stands at (100, 100) with speeds 7 and 9 before each case.
  const AimCase cases[] = {
      {"right, a little down", 300, 150, 2.5, 2.5, 0.25},
      {"left, a little up", 0, 50, 3, -3, -0.5},
      {"straight down", 100, 400, 1, 0, 1},
      {"mostly up", 150, -100, 4, 0.25, -4},
      {"exactly on the object", 100, 100, 2, 7, -2},  // VX stays, VY is -speed
      {"equal distances take the vertical branch", 150, 50, 3, 1, -3},
      {"equal distances the other way", 50, 150, 3, -1, 3},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SpaceObject object;
    object.X = 100;
    object.Y = 100;
    // No computed result equals 7 or 9, so a speed left untouched shows up.
    object.VX = 7;
    object.VY = 9;
    Ships[0].X = c.ShipX;
    Ships[0].Y = c.ShipY;
    AimAtShip(object, c.Speed);
    EXPECT_DOUBLE_EQ(object.VX, c.VX);
    EXPECT_DOUBLE_EQ(object.VY, c.VY);
  }
}

struct TargetCase {
  uint8_t Mode;
  uint8_t Player;
  Real Ship1Y;
  bool AimsAtShip1;
};

// Modes 0 and 1 take the current player's ship whatever the distance. In modes 2 and 3 ship 0 is
// 200 pixels away, so y 400 (160 away) wins, 440 ties and 441 loses.
TEST_F(MotionTest, WithBothShipsFlyingTheNearerOneIsTheTarget) {
  // The object stands at (100, 240); ship 0 is 200 pixels to its right, ship 1 straight below it.
  const TargetCase cases[] = {
      {0, 0, 400, false}, {1, 0, 400, false},
      {1, 1, 400, true},  {2, 0, 400, true},
      {3, 0, 400, true},  {2, 0, 440, false},  // equally far: the current player's ship
      {3, 0, 441, false}, {2, 0, ParkedPosition, false},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + " ship 1 at y " + std::to_string(c.Ship1Y));
    Stored.GameMode = c.Mode;
    Game.CurrentPlayer = c.Player;
    Ships[0].X = 300;
    Ships[0].Y = 240;
    Ships[1].X = 100;
    Ships[1].Y = c.Ship1Y;
    SpaceObject object;
    object.X = 100;
    object.Y = 240;
    AimAtShip(object, 1.0);
    EXPECT_EQ(object.VX, c.AimsAtShip1 ? 0 : 1);
    EXPECT_EQ(object.VY, c.AimsAtShip1 ? 1 : 0);
  }
}

}  // namespace
}  // namespace korvanex::testing
