// Ships: placement, the control operations and their costs, motion with wrap and gravity, redraw.
#include <cmath>
#include <vector>

#include "ships/ship_geometry.h"
#include "ships_test_support.h"

namespace korvanex::testing {
namespace {

// Each test writes straight into the shared globals Ships, Game and Stored, runs a ship operation
// and reads the same records back; the drawing tests count pixels on the virtual screen instead.
// The base fixture resets everything before each test to mode 0, sound level 0, two lives and a
// level speed of 0.75. Cases looped inside one test share that state, so their loops usually start
// with PlaceShip, which refills the energy and clears speed, timers and the remembered hull.
class ShipTest : public ShipsFixture {};

TEST_F(ShipTest, PlaceShipStartsEachArrangementAtItsPlace) {
  struct Case {
    uint8_t mode;
    int player;
    Real x;
    Real heading;
  };
  // With two ships on screen they start 10 pixels either side of the middle, back to back: ship 0
  // at 330 faces right, ship 1 at 310 faces left. In modes 0 and 1 the ship starts in the middle.
  const Case cases[] = {{0, 0, 320, StartHeading}, {1, 1, 320, StartHeading},
                        {2, 0, 330, StartHeading}, {2, 1, 310, -StartHeading},
                        {3, 0, 330, StartHeading}, {3, 1, 310, -StartHeading}};
  for (const Case& c : cases) {
    Stored.GameMode = c.mode;
    ShipRecord& ship = Ships[c.player];
    // The record is dirtied first, so the zeros expected below can only come from PlaceShip.
    ship.VX = 3;
    ship.ShotsInFlight = 4;
    ship.FlameTimer = 9;
    ship.ShieldTimer = 5;
    ship.Hull[1] = Point{7, 7};
    PlaceShip(c.player);
    EXPECT_EQ(ship.X, c.x) << "mode " << int(c.mode) << " player " << c.player;
    EXPECT_EQ(ship.Y, 240);
    EXPECT_EQ(ship.Heading, c.heading);
    EXPECT_EQ(ship.VX, 0);
    EXPECT_EQ(ship.Energy, 14);
    EXPECT_EQ(ship.ShotsInFlight, 0);
    EXPECT_EQ(ship.FlameTimer, 0);
    EXPECT_EQ(ship.ShieldTimer, 0);
    EXPECT_EQ(ship.Hull[1], Point{});
  }
}

TEST_F(ShipTest, PlaceShipLeavesAPlayerWhoIsOutParked) {
  ParkShip(0);
  // Lives of -1 mean the player is out. A count of 0 still gets a ship, as the ReviveShips test
  // shows.
  Game.Lives[0] = -1;
  PlaceShip(0);
  EXPECT_EQ(Ships[0].X, ParkedPosition);
  EXPECT_EQ(Ships[0].Energy, 0);
}

TEST_F(ShipTest, ParkShipOnlyMovesAndStops) {
  PlaceShip(0);
  Ships[0].VX = 2;
  // Parking leaves the flame timer running, so later updates can still take the flame off the
  // screen.
  Ships[0].FlameTimer = 7;
  ParkShip(0);
  EXPECT_EQ(Ships[0].X, 5000);
  EXPECT_EQ(Ships[0].Y, 5000);
  EXPECT_EQ(Ships[0].VX, 0);
  EXPECT_EQ(Ships[0].Energy, 0);
  EXPECT_EQ(Ships[0].FlameTimer, 7);
}

TEST_F(ShipTest, SixteenTurnsFallShortOfAFullCircle) {
  PlaceShip(0);
  for (int i = 0; i < 16; ++i) RotateShip(0, +1);
  // One turn is 6.283 / 16 = 0.3926875, so sixteen turns end about 0.000185 short of 2π. The
  // heading also just adds up; it is not brought back to its starting value after a full circle.
  EXPECT_NEAR(Ships[0].Heading - StartHeading, 6.283, 1e-9);
  EXPECT_GT(2 * M_PI - (Ships[0].Heading - StartHeading), 1e-4);
  ParkShip(0);  // turning works on a destroyed ship too
  RotateShip(0, -1);
  RotateShip(0, -1);
  EXPECT_NEAR(Ships[0].Heading - StartHeading, 6.283 - 2 * 0.3926875, 1e-9);
}

TEST_F(ShipTest, ThrustAddsAnImpulseFromTheCurrentPlayersLevelSpeed) {
  struct Case {
    Real levelSpeed;
    Real heading;
  };
  const Case cases[] = {{0.75, 0}, {0.75, StartHeading}, {1.5, StartHeading}, {3.0, 2.0}};
  for (const Case& c : cases) {
    PlaceShip(0);
    Ships[0].Heading = c.heading;
    Ships[0].VX = 1;
    Ships[0].VY = -1;
    Game.LevelSpeed[0] = c.levelSpeed;
    // Thrust halves the level clock, rounding down: 101 becomes 50. An odd start value pins the
    // rounding.
    Game.LevelClock = 101;
    ThrustShip(0);
    // At level speed 0.75 the impulse is 1.5 + 0.3 = 1.8. Screen y grows downwards, so heading 0
    // points up and takes VY from -1 to -2.8.
    const Real k = 1.5 + 0.4 * c.levelSpeed;
    EXPECT_NEAR(Ships[0].VX, 1 + k * std::sin(c.heading), 1e-12);
    EXPECT_NEAR(Ships[0].VY, -1 - k * std::cos(c.heading), 1e-12);
    EXPECT_EQ(Ships[0].FlameTimer, 15);
    EXPECT_EQ(Game.LevelClock, 50);
  }
  // Ship 1 in the two-ship modes thrusts with the shared level's speed base.
  Stored.GameMode = 2;
  // The two speeds differ to show which one is used: 3.0 gives 1.5 + 1.2 = 2.7, while ship 1's own
  // entry of 0.75 would give 1.8.
  Game.LevelSpeed = {3.0, 0.75};
  PlaceShip(1);
  Ships[1].Heading = 0;
  ThrustShip(1);
  EXPECT_NEAR(Ships[1].VY, -2.7, 1e-12);
}

TEST_F(ShipTest, ThrustSoundsOnlyAtTheLoudestLevel) {
  PlaceShip(0);
  ThrustShip(0);
  EXPECT_EQ(Sounds.CurrentSound.Bytes, ThrustSound.Bytes);
  EXPECT_EQ(Sounds.SoundStep, 1);
  // Without this reset the sound of the first thrust would still be current and hide whether the
  // second one started any.
  ResetSound();
  Stored.SoundLevel = 1;
  ThrustShip(0);
  EXPECT_EQ(Sounds.CurrentSound.Length(), 0);
}

TEST_F(ShipTest, ThrustAndStopIgnoreADestroyedShip) {
  ParkShip(0);
  // A live ship would pay for a stop at this score (23 becomes 16) and thrust would halve the
  // clock, so unchanged values show that both calls did nothing.
  Game.Score[0] = 23;
  Game.LevelClock = 8;
  ThrustShip(0);
  StopShip(0);
  EXPECT_EQ(Ships[0].VX, 0);
  EXPECT_EQ(Ships[0].FlameTimer, 0);
  EXPECT_EQ(Game.LevelClock, 8);
  EXPECT_EQ(Game.Score[0], 23);
}

TEST_F(ShipTest, ScoreCostsOfStopJumpAndShield) {
  enum class Op { Stop, Relocate, Shield };
  struct Case {
    Op op;
    uint16_t before;
    uint16_t after;
  };
  // The cost of a stop depends on the score: 23 and 7 lose 7, but 16 loses nothing. Jump and
  // shield cost a flat 15, taken only from 16 upwards, so 16 leaves 1 and the unsigned score
  // cannot wrap below zero.
  const Case cases[] = {{Op::Stop, 23, 16},     {Op::Stop, 16, 16},    {Op::Stop, 7, 0},
                        {Op::Relocate, 15, 15}, {Op::Relocate, 16, 1}, {Op::Relocate, 0, 0},
                        {Op::Shield, 15, 15},   {Op::Shield, 16, 1},   {Op::Shield, 1000, 985}};
  for (const Case& c : cases) {
    // Placing the ship again matters to the shield cases: a shield still running from the case
    // before would block the next charge.
    PlaceShip(0);
    Game.Score[0] = c.before;
    if (c.op == Op::Stop) StopShip(0);
    if (c.op == Op::Relocate) RelocateShip(0);
    if (c.op == Op::Shield) RaiseShield(0);
    EXPECT_EQ(Game.Score[0], c.after) << "op " << int(c.op) << " from " << c.before;
  }
}

TEST_F(ShipTest, StopHaltsTheShip) {
  PlaceShip(0);
  Ships[0].VX = 3;
  Ships[0].VY = -2;
  StopShip(0);
  EXPECT_EQ(Ships[0].VX, 0);
  EXPECT_EQ(Ships[0].VY, 0);
}

TEST_F(ShipTest, RelocateJumpsEvenADestroyedShipWithinTheScreen) {
  // The landing place is random, so the bounds are tried on many jumps.
  for (int i = 0; i < 50; ++i) {
    ParkShip(0);
    Ships[0].VX = 4;
    Game.Score[0] = 100;
    RelocateShip(0);
    EXPECT_EQ(Game.Score[0], 85);
    EXPECT_GE(Ships[0].X, 0);
    EXPECT_LE(Ships[0].X, 638);
    EXPECT_GE(Ships[0].Y, 0);
    EXPECT_LE(Ships[0].Y, 478);
    EXPECT_EQ(Ships[0].X, std::floor(Ships[0].X));
    EXPECT_EQ(Ships[0].VX, 0);
    EXPECT_EQ(Ships[0].FlameTimer, 15);
    EXPECT_EQ(Ships[0].Energy, 0);  // it stays destroyed
  }
}

TEST_F(ShipTest, ShieldIsRenewedOnlyOnceItHasRunDown) {
  ParkShip(0);  // the shield does not look at the energy
  Game.Score[0] = 100;
  RaiseShield(0);
  EXPECT_EQ(Ships[0].ShieldTimer, 6);
  EXPECT_EQ(Game.Score[0], 85);
  // A timer of 2 still counts as a running shield, and raising it is free and changes nothing. At
  // 1 it may be renewed for another 15 points.
  Ships[0].ShieldTimer = 2;
  RaiseShield(0);
  EXPECT_EQ(Ships[0].ShieldTimer, 2);
  EXPECT_EQ(Game.Score[0], 85);
  Ships[0].ShieldTimer = 1;
  RaiseShield(0);
  EXPECT_EQ(Ships[0].ShieldTimer, 6);
  EXPECT_EQ(Game.Score[0], 70);
}

TEST_F(ShipTest, ReviveShipsRelaunchesOnlyLostShipsWithLivesLeft) {
  Stored.GameMode = 2;
  PlaceShip(0);
  // 100 is a marker: a relaunch would put ship 0 back at 330.
  Ships[0].X = 100;
  ParkShip(1);
  Game.Lives = {0, 0};
  ReviveShips();
  EXPECT_EQ(Ships[0].X, 100);  // alive: untouched
  EXPECT_EQ(Ships[1].X, 310);
  EXPECT_EQ(Ships[1].Energy, 14);
  ParkShip(1);
  Game.Lives[1] = -1;
  ReviveShips();
  EXPECT_EQ(Ships[1].Energy, 0);
}

TEST_F(ShipTest, MoveShipWrapsJustBeyondTheEdges) {
  struct Case {
    Real x, vx, y, vy;
    Real wantX, wantY;
  };
  // The limits are -5 and 645 across, -5 and 485 down, tested after the move. 645.4 + 0.7 = 646.1
  // is past the right limit and lands exactly on -5, dropping the excess. A ship resting exactly
  // on -5 is not past it and stays.
  const Case cases[] = {{645.4, 0.7, 240, 0, -5, 240},  {-5, 0, 240, 0, -5, 240},
                        {-4.5, -0.6, 240, 0, 645, 240}, {320, 0, 484.5, 0.6, 320, -5},
                        {320, 0, -4, -1.5, 320, 485},   {100, 1.5, 100, -2.25, 101.5, 97.75}};
  for (const Case& c : cases) {
    PlaceShip(0);
    Ships[0].X = c.x;
    Ships[0].VX = c.vx;
    Ships[0].Y = c.y;
    Ships[0].VY = c.vy;
    MoveShip(0);
    EXPECT_DOUBLE_EQ(Ships[0].X, c.wantX) << "from " << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(Ships[0].Y, c.wantY) << "from " << c.x << "," << c.y;
  }
}

TEST_F(ShipTest, GravityOfTheCurrentPlayersLevelPullsAndDampsTheShip) {
  struct Case {
    Real x, y;
    Real wantVX, wantVY;
  };
  // Inside the 15-pixel bands the speed is damped by 0.95; outside it is pulled.
  const Case cases[] = {{330, 240, 0.95, 1.9}, {420, 240, 1 - 0.05, 1.9}};
  // Ship 0 moves while player 1 is current, so the gravity flag must come from the current player
  // and not from the ship's number.
  Game.CurrentPlayer = 1;
  Game.GravityOn = {false, true};
  for (const Case& c : cases) {
    PlaceShip(0);
    Ships[0].X = c.x;
    Ships[0].Y = c.y;
    Ships[0].VX = 1;
    Ships[0].VY = 2;
    MoveShip(0);
    EXPECT_NEAR(Ships[0].VX, c.wantVX, 1e-12);
    EXPECT_NEAR(Ships[0].VY, c.wantVY, 1e-12);
    // Gravity acts before the step, so the position already moves by the changed speed.
    EXPECT_NEAR(Ships[0].X, c.x + c.wantVX, 1e-12);
  }
  Game.GravityOn = {true, false};
  PlaceShip(0);
  Ships[0].VX = 1;
  MoveShip(0);
  EXPECT_EQ(Ships[0].VX, 1);
}

TEST_F(ShipTest, EnergyLinePatternThinsOutWithTheEnergy) {
  // Energies 13 down to 2 share their patterns in pairs; 14 and 1 have their own. Zero is left out
  // because a ship without energy gets no hull drawn.
  const std::vector<std::pair<int, uint8_t>> table = {
      {14, 0xFF}, {13, 0x55}, {12, 0x55}, {11, 0x49}, {10, 0x49}, {9, 0x11}, {8, 0x11},
      {7, 0x21},  {6, 0x21},  {5, 0x41},  {4, 0x41},  {3, 0x81},  {2, 0x81}, {1, 0x01}};
  for (const auto& [energy, pattern] : table) {
    EXPECT_EQ(EnergyPatternByte(static_cast<uint8_t>(energy)), pattern) << "energy " << energy;
  }
}

TEST_F(ShipTest, HullGeometryRoundsEachCorner) {
  PlaceShip(0);
  // Facing right, the nose lies 12 pixels ahead of the centre and the rear corners 5 behind and 5
  // to each side. The fourth point repeats the nose to close the outline.
  EXPECT_EQ(HullOutline(Ships[0]), (std::array<Point, 4>{Point{332, 240}, Point{315, 245},
                                                         Point{315, 235}, Point{332, 240}}));
  Ships[0].Heading = 0;
  EXPECT_EQ(HullOutline(Ships[0]), (std::array<Point, 4>{Point{320, 228}, Point{325, 245},
                                                         Point{315, 245}, Point{320, 228}}));
}

TEST_F(ShipTest, UpdateShipDrawsTheHullInThePlayersColour) {
  struct Case {
    uint8_t mode;
    int player;
    int colour;
  };
  const Case cases[] = {{0, 0, 12}, {1, 1, 14}, {2, 0, 15}, {3, 1, 14}};
  for (const Case& c : cases) {
    ClearDevice();
    Stored.GameMode = c.mode;
    PlaceShip(c.player);
    UpdateShip(c.player);
    // UpdateShip stores the corners it draws in Hull, so the nose can be read only after the call.
    const Point nose = Ships[c.player].Hull[0];
    EXPECT_EQ(Screen().At(nose.X, nose.Y), c.colour) << "mode " << int(c.mode);
    EXPECT_GT(CountPixelsNear(320, 240, 40, c.colour), 30);
  }
}

TEST_F(ShipTest, UpdateShipErasesTheHullAsLastDrawn) {
  PlaceShip(0);
  UpdateShip(0);
  const int drawn = CountPixelsNear(320, 240, 30, 12);
  // The ship moves without a redraw, so the old hull can be erased only from the stored corners,
  // not from the position.
  Ships[0].X = 100;
  UpdateShip(0);
  EXPECT_EQ(CountPixelsNear(320, 240, 30, 12), 0);
  EXPECT_EQ(Screen().At(112, 240), 12);
  EXPECT_EQ(CountPixelsNear(100, 240, 30, 12), drawn);
}

TEST_F(ShipTest, EnergyPatternOnlyInTheTwoShipModes) {
  const auto hullPixels = [&](uint8_t mode, uint8_t energy) {
    ClearDevice();
    Stored.GameMode = mode;
    PlaceShip(0);
    // This has to follow PlaceShip, which sets the energy back to 14.
    Ships[0].Energy = energy;
    UpdateShip(0);
    return CountPixelsNear(320, 240, 30, ShipColour(0));
  };
  const int solid = hullPixels(2, 14);
  const int patterned = hullPixels(2, 9);
  EXPECT_GT(patterned, 0);
  EXPECT_LT(patterned, solid / 2);
  EXPECT_EQ(hullPixels(0, 9), hullPixels(0, 14));
}

TEST_F(ShipTest, ShieldFlashesBlueAndCyanWhileItRunsDown) {
  PlaceShip(0);
  Ships[0].ShieldTimer = 3;
  // A timer of 3 lasts three frames, flashing 1, 3, 1; after that the hull returns to its own
  // colour, 12, and the timer stays at 0.
  const int expected[] = {1, 3, 1, 12, 12};
  for (int colour : expected) {
    UpdateShip(0);
    EXPECT_EQ(Screen().At(332, 240), colour);
  }
  EXPECT_EQ(Ships[0].ShieldTimer, 0);
}

TEST_F(ShipTest, FlameShrinksAndIsOnlyErasedInItsLastTwoFrames) {
  PlaceShip(0);
  ThrustShip(0);
  // Thrust sets the timer to 15 and each update counts down before drawing, so the first frame
  // sees 14 and a flame of length 7. Halving rounds down: 13 gives 6 and 2 gives 1.
  for (int timer = 14; timer >= 0; --timer) {
    UpdateShip(0);
    ASSERT_EQ(Ships[0].FlameTimer, timer);
    if (timer > 1) {
      EXPECT_EQ(Ships[0].Flame, FlameOutline(Ships[0], timer / 2));
      EXPECT_GT(CountPixelsNear(320, 240, 40, 14), 10) << "timer " << timer;
    } else {
      EXPECT_EQ(CountPixelsNear(320, 240, 40, 14), 0) << "timer " << timer;
    }
  }
  UpdateShip(0);
  EXPECT_EQ(Ships[0].FlameTimer, 0);
}

TEST_F(ShipTest, FlameOfADestroyedShipIsOnlyErased) {
  PlaceShip(0);
  ThrustShip(0);
  UpdateShip(0);
  ASSERT_GT(CountPixelsNear(320, 240, 40, 14), 10);
  // Only the energy is cleared; position and flame timer stay, so it alone decides that nothing is
  // drawn again.
  Ships[0].Energy = 0;
  UpdateShip(0);
  EXPECT_EQ(CountPixelsNear(320, 240, 40, 14), 0);
  EXPECT_EQ(CountPixelsNear(320, 240, 40, 12), 0);  // and the hull was erased, not drawn
}

TEST_F(ShipTest, EnergyRechargesOnTheThirtySecondTick) {
  struct Case {
    uint8_t energy;
    uint32_t phase;
    uint8_t after;
  };
  // Energy rises by one when the tick count modulo 32 is 31, and stops at 14. Phase 15 would also
  // match a period of 16, so its unchanged 5 confirms the longer one.
  const Case cases[] = {{13, 31, 14}, {14, 31, 14}, {1, 31, 2}, {13, 30, 13}, {5, 15, 5}};
  for (const Case& c : cases) {
    PlaceShip(0);
    Ships[0].Energy = c.energy;
    ASSERT_TRUE(WaitForTickPhase(32, c.phase));
    UpdateShip(0);
    EXPECT_EQ(Ships[0].Energy, c.after) << "energy " << int(c.energy) << " phase " << c.phase;
  }
  // Zero energy marks a destroyed ship, so a recharge here would bring it back to life while
  // parked.
  ParkShip(0);
  ASSERT_TRUE(WaitForTickPhase(32, 31));
  UpdateShip(0);
  EXPECT_EQ(Ships[0].Energy, 0);
}

}  // namespace
}  // namespace korvanex::testing
