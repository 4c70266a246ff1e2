// Ship shots: lives by shots in flight, the click, flight and wrap, marks, expiry and hits.
#include <cmath>

#include "ships/shots.h"
#include "ships_test_support.h"

namespace korvanex::testing {
namespace {

class ShotsTest : public ShipsFixture {
 protected:
  // A single shot of ship p at (x, y) with the given speed and life.
  static ShotRecord& PutShot(int p, int16_t x, int16_t y, Real vx, Real vy, int16_t life = 30) {
    ShipRecord& ship = Ships[p];
    ship.ShotsInFlight = static_cast<int16_t>(ship.ShotsInFlight + 1);
    ShotRecord& shot = ship.Shots[ship.ShotsInFlight - 1];
    shot = ShotRecord{x, y, vx, vy, life};
    return shot;
  }

  int Clicks() const {
    int clicks = 0;
    for (const SpeakerEvent& event : host_.SpeakerLog()) {
      clicks += event.What == SpeakerEvent::Kind::Click ? 1 : 0;
    }
    return clicks;
  }
};

TEST_F(ShotsTest, LifeShrinksWithTheShotsInFlightAndTheEighthPressDoesNothing) {
  PlaceShip(0);
  for (int n = 1; n <= 8; ++n) FireShot(0);
  ASSERT_EQ(Ships[0].ShotsInFlight, 7);
  const int16_t lives[] = {39, 33, 27, 21, 15, 9, 3};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(Ships[0].Shots[n].Life, lives[n]) << "shot " << n + 1;
  EXPECT_EQ(Game.ShotCount[0], 7);
  EXPECT_EQ(Clicks(), 7);
  EXPECT_EQ(Ships[0].Shots[7].Life, 0);  // slot 8 is never filled
  MoveShots(0);
  MoveShots(0);
  EXPECT_EQ(Ships[0].ShotsInFlight, 7);
  MoveShots(0);  // the seventh shot has lived its 3 frames
  EXPECT_EQ(Ships[0].ShotsInFlight, 6);
}

TEST_F(ShotsTest, ClickOnlyAtTheLoudestSoundLevel) {
  Stored.SoundLevel = 1;
  PlaceShip(0);
  FireShot(0);
  EXPECT_EQ(Ships[0].ShotsInFlight, 1);
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(ShotsTest, ADestroyedShipCannotFire) {
  ParkShip(0);
  FireShot(0);
  EXPECT_EQ(Ships[0].ShotsInFlight, 0);
  EXPECT_EQ(Game.ShotCount[0], 0);
}

TEST_F(ShotsTest, ShotLeavesFromTheShipsCentreFasterOnFasterLevels) {
  struct Case {
    Real levelSpeed;
    Real relativeSpeed;
  };
  const Case cases[] = {{0.75, 7.875}, {1.5, 8.75}, {3.0, 10.5}};
  for (const Case& c : cases) {
    PlaceShip(0);
    Ships[0].X = 100.5;
    Ships[0].Y = -4.5;
    Ships[0].VX = 0.5;
    Ships[0].VY = -1;
    Ships[0].Heading = 0.7;
    Game.LevelSpeed[0] = c.levelSpeed;
    FireShot(0);
    const ShotRecord& shot = Ships[0].Shots[0];
    EXPECT_EQ(shot.X, 101);
    EXPECT_EQ(shot.Y, -5);
    EXPECT_NEAR(shot.VX, 0.5 + c.relativeSpeed * std::sin(0.7), 1e-12);
    EXPECT_NEAR(shot.VY, -1 - c.relativeSpeed * std::cos(0.7), 1e-12);
  }
}

TEST_F(ShotsTest, WrapShotCoordinates) {
  struct Case {
    int16_t in, x, y;
  };
  const Case cases[] = {{-1, 640, 480}, {0, 0, 0},     {480, 480, 480},
                        {481, 481, 0},  {640, 640, 0}, {641, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(WrapShotX(c.in), c.x) << c.in;
    EXPECT_EQ(WrapShotY(c.in), c.y) << c.in;
  }
}

TEST_F(ShotsTest, ShotsWrapAtTheScreenEdges) {
  ParkShip(0);
  PutShot(0, 640, 100, 1, 0);
  PutShot(0, 0, 100, -1, 0);
  PutShot(0, 100, 480, 0, 0.6);
  MoveShots(0);
  EXPECT_EQ(Ships[0].Shots[0].X, 0);
  EXPECT_EQ(Ships[0].Shots[1].X, 640);
  EXPECT_EQ(Ships[0].Shots[2].Y, 0);
}

TEST_F(ShotsTest, SpeedBelowHalfAPixelNeverMovesTheShot) {
  ParkShip(0);
  PutShot(0, 200, 200, 0.4, -0.49, 39);
  for (int frame = 0; frame < 38; ++frame) {
    MoveShots(0);
    ASSERT_EQ(Ships[0].ShotsInFlight, 1);
    EXPECT_EQ(Ships[0].Shots[0].X, 200);
    EXPECT_EQ(Ships[0].Shots[0].Y, 200);
  }
  MoveShots(0);
  EXPECT_EQ(Ships[0].ShotsInFlight, 0);
}

TEST_F(ShotsTest, MarkIsThreePixelsRedrawnEveryFrameAndNotDrawnWhenItExpires) {
  ParkShip(0);
  PutShot(0, 100, 50, 5, 0, 2);
  MoveShots(0);
  EXPECT_EQ(Screen().At(105, 50), 15);
  EXPECT_EQ(Screen().At(106, 50), 15);
  EXPECT_EQ(Screen().At(105, 51), 15);
  EXPECT_EQ(CountPixelsNear(105, 50, 20, 15), 3);
  MoveShots(0);  // life runs out: the old mark is erased, no new one drawn
  EXPECT_EQ(Ships[0].ShotsInFlight, 0);
  EXPECT_EQ(CountPixelsNear(105, 50, 20, 15), 0);
}

TEST_F(ShotsTest, MarkAtTheRightEdgeWrapsItsSecondPixel) {
  ParkShip(0);
  PutShot(0, 638, 10, 1, 0);
  MoveShots(0);
  EXPECT_EQ(Screen().At(639, 10), 15);
  EXPECT_EQ(Screen().At(639, 11), 15);
}

TEST_F(ShotsTest, RemovedShotClosesTheGapKeepingTheOrder) {
  ParkShip(0);
  PutShot(0, 10, 10, 1, 0, 10);
  PutShot(0, 20, 20, 1, 0, 1);  // expires this frame
  PutShot(0, 30, 30, 1, 0, 1);  // expires too
  PutShot(0, 40, 40, 1, 0, 10);
  MoveShots(0);
  ASSERT_EQ(Ships[0].ShotsInFlight, 2);
  EXPECT_EQ(Ships[0].Shots[0].X, 11);
  EXPECT_EQ(Ships[0].Shots[1].X, 41);
  EXPECT_EQ(Ships[0].Shots[1].Life, 9);
}

TEST_F(ShotsTest, ShotHitsOnlyTheFirstOfTwoOverlappingObjects) {
  ParkShip(0);
  SpaceObject* first = MakeObject(300, 300, 8);
  SpaceObject* second = MakeObject(302, 300, 13);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  PutShot(0, 300, 299, 0, 0);
  MoveShots(0);
  EXPECT_EQ(Ships[0].ShotsInFlight, 0);
  EXPECT_EQ(Game.HitCount[0], 1);
  EXPECT_EQ(Game.Score[0], 11);  // the small rock, not the medium one
  EXPECT_EQ(ObjectHead[0], second);
  EXPECT_EQ(ObjectCount(0), 1);
}

// Each shot meets the list as the shots before it in the same frame left it.
TEST_F(ShotsTest, ALaterShotMeetsTheListAsAnEarlierHitLeftIt) {
  ParkShip(0);
  ASSERT_NE(MakeObject(300, 300, 8), nullptr);
  PutShot(0, 300, 300, 0, 0);  // destroys the small rock
  PutShot(0, 301, 300, 0, 0);  // was in the rock's square too: flies on
  MoveShots(0);
  EXPECT_EQ(Game.HitCount[0], 1);
  EXPECT_EQ(ObjectCount(0), 0);
  ASSERT_EQ(Ships[0].ShotsInFlight, 1);
  EXPECT_EQ(Ships[0].Shots[0].X, 301);

  ASSERT_NE(MakeObject(200, 200, 18), nullptr);
  PutShot(0, 200, 200, 0, 0);  // splits the large rock; a piece comes at (218, 182)
  PutShot(0, 225, 180, 0, 0);  // beyond the large rock, within the new piece
  MoveShots(0);
  EXPECT_EQ(Game.HitCount[0], 3);  // the first shot of the first frame flies on, unhit
  EXPECT_EQ(Ships[0].ShotsInFlight, 1);
  EXPECT_EQ(ObjectCount(0), 3);  // the other piece, and the two the hit one split into
}

TEST_F(ShotsTest, SquareTestIncludesItsEdges) {
  ParkShip(0);
  ASSERT_NE(MakeObject(300, 300, 8), nullptr);
  PutShot(0, 309, 300, 0, 0);  // one pixel outside: misses
  PutShot(0, 308, 292, 0, 0);  // exactly on the corner of the square: hits
  MoveShots(0);
  EXPECT_EQ(ObjectCount(0), 0);
  ASSERT_EQ(Ships[0].ShotsInFlight, 1);
  EXPECT_EQ(Ships[0].Shots[0].X, 309);
}

TEST_F(ShotsTest, ShotIsUsedUpEvenWhenTheObjectSurvives) {
  ParkShip(0);
  SpaceObject* egg = MakeObject(200, 200, 18, 5);
  ASSERT_NE(egg, nullptr);
  egg->State = EggState;
  egg->HitPoints = 5;
  PutShot(0, 200, 200, 0, 0);
  MoveShots(0);
  EXPECT_EQ(Ships[0].ShotsInFlight, 0);
  EXPECT_EQ(egg->HitPoints, 4);
}

TEST_F(ShotsTest, ShotsHitTheCurrentPlayersListInTheAlternatingGame) {
  Stored.GameMode = 1;
  Game.CurrentPlayer = 1;
  ASSERT_NE(MakeObject(200, 200, 8), nullptr);  // player 1's list
  ParkShip(1);
  PutShot(1, 200, 200, 0, 0);
  MoveShots(1);
  EXPECT_EQ(ObjectCount(1), 0);
  EXPECT_EQ(Game.Score[1], 11);
}

TEST_F(ShotsTest, DuelShotThatHitsAnObjectSparesTheOtherShip) {
  Stored.GameMode = 3;
  PlaceShip(0);
  PlaceShip(1);
  Ships[1].X = 200;
  Ships[1].Y = 200;
  ASSERT_NE(MakeObject(200, 200, 8), nullptr);
  PutShot(0, 200, 200, 0, 0);
  MoveShots(0);
  EXPECT_EQ(Ships[1].Energy, 14);
  EXPECT_EQ(Game.Score[0], 11);
  PutShot(0, 205, 195, 0, 0);  // now nothing is in its way
  MoveShots(0);
  EXPECT_EQ(Ships[1].Energy, 13);
  EXPECT_EQ(Game.Score[0], 12);
  EXPECT_EQ(Ships[0].ShotsInFlight, 0);
}

TEST_F(ShotsTest, ShotsOfALostShipFlyOn) {
  PlaceShip(0);
  FireShot(0);
  ParkShip(0);
  MoveShots(0);
  EXPECT_EQ(Ships[0].ShotsInFlight, 1);
  EXPECT_EQ(Ships[0].Shots[0].Life, 38);
}

}  // namespace
}  // namespace korvanex::testing
