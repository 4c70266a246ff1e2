// Hits and scoring: size points, splits, eggs, pulsars, saucers, rams, duel hits, the smart bomb.
#include <cmath>
#include <set>
#include <string>

#include "screens/status_line.h"
#include "ships/ship_geometry.h"
#include "ships_test_support.h"

namespace korvanex::testing {
namespace {

// Checks what a hit changes: score, hit and shot counts, lives, the bomb, the object list, the
// sound and the floating number. Each test places objects or ships by hand, calls ObjectHit,
// UpdateShip, DuelHit, BombSweep or SmartBomb directly, and reads the results from shared globals
// such as Game, Ships, Sounds and FloatingNumber. Because that state is global, loops over several
// cases put back what the previous case changed before the next hit. Outcomes that depend on
// chance are checked through the generator's seed, which is rewound so that the test knows the
// draw the hit will make. The two fixtures derived from this one reuse its helpers for ship
// collisions and the smart bomb.
class HitsTest : public ShipsFixture {
 protected:
  // Runs `hit` with the generator positioned so that the first draw inside it is known: returns
  // that draw of Random(range).
  template <typename Hit>
  static uint32_t WithKnownDraw(uint32_t range, Hit hit) {
    // The seed is read first and put back after the trial draw, so the hit repeats that draw. This
    // holds only while the hit's first draw uses the same range; an earlier draw added to the hit
    // code would make the returned value meaningless.
    const uint32_t seed = RandomSeed();
    const uint32_t r = Random(range);
    Randomize(seed);
    hit();
    return r;
  }

  static bool SameSound(const SoundEffect& effect) {
    // Step 1 means the effect has been started but not yet advanced, so the check must come before
    // anything plays the sound on.
    return Sounds.CurrentSound.Bytes == effect.Bytes && Sounds.SoundStep == 1;
  }
};

TEST_F(HitsTest, OrdinaryHitsScoreBySizeAndTimerAndSplitRocks) {
  struct Case {
    int size;
    int timer;
    uint16_t points;
    int pieces;
  };
  // The points are 19 minus the size, tripled as soon as the timer is not zero, however large it
  // is: size 8 gives 11 or 33, size 18 gives 1 or 3. Sizes 13 and 18 break into two pieces that
  // are 5 smaller, while 6 and 8 vanish.
  const Case cases[] = {{6, 0, 13, 0},   {6, 5, 39, 0},  {8, 0, 11, 0}, {8, 5, 33, 0},
                        {13, 0, 6, 2},   {13, 5, 18, 2}, {18, 0, 1, 2}, {18, 30, 3, 2},
                        {18, 100, 3, 2}, {18, 200, 3, 2}};
  for (const Case& c : cases) {
    ResetObjects();
    // Starting from 1000 shows that the points are added to the score and do not replace it.
    Game.Score[0] = 1000;
    Game.HitCount[0] = 0;
    SpaceObject* object = MakeObject(300, 200, c.size, c.timer);
    ASSERT_NE(object, nullptr);
    ObjectHit(0, *object);
    EXPECT_EQ(Game.Score[0], 1000 + c.points) << "size " << c.size << " timer " << c.timer;
    EXPECT_EQ(Game.HitCount[0], 1);
    ASSERT_EQ(ObjectCount(0), c.pieces) << "size " << c.size;
    for (int i = 0; i < c.pieces; ++i) EXPECT_EQ(NthObject(0, i)->Size, c.size - 5);
  }
}

// The score is an unsigned 16-bit word: 65530 + 11 = 65541, which is 5 after taking away 65536.
TEST_F(HitsTest, ScoreWrapsAtSixteenBits) {
  Game.Score[0] = 65530;
  SpaceObject* rock = MakeObject(300, 200, 8);
  ASSERT_NE(rock, nullptr);
  ObjectHit(0, *rock);
  EXPECT_EQ(Game.Score[0], 5);
}

TEST_F(HitsTest, SmallRockGivesElevenPointsAndOneHighHitStep) {
  SpaceObject* rock = MakeObject(300, 200, 8);
  ASSERT_NE(rock, nullptr);
  ObjectHit(0, *rock);
  EXPECT_EQ(Game.Score[0], 11);
  EXPECT_EQ(Game.HitCount[0], 1);
  EXPECT_EQ(ObjectCount(0), 0);
  EXPECT_EQ(Sounds.CurrentSound.Length(), 1);
  // The step value falls as the rock grows: 252 for size 8 here, 247 for size 13 and 242 for size
  // 18 in the tests below.
  EXPECT_EQ(Sounds.CurrentSound.Bytes[1], 252);
  EXPECT_EQ(Sounds.SoundStep, 1);
  // An ordinary rock shows no floating number, even though it scores.
  EXPECT_EQ(FloatingNumber.Value, 0);
}

// A timer of 100 on a size 18 rock earns the bomb, where the timer of 30 in the next test does
// not. The points are the same 3 in either case.
TEST_F(HitsTest, SmilingLargeRockGivesABombAndSplitsAlongTheDiagonal) {
  Game.BombReady[0] = false;
  SpaceObject* rock = MakeObject(300, 200, 18, 100);
  ASSERT_NE(rock, nullptr);
  // ObjectHit erases the face but does not draw it, so the test has to paint one first; the
  // assertion below makes sure there is something to erase.
  SetColor(10);  // the face as the object update draws it
  Circle(295, 198, 2);
  Circle(305, 198, 2);
  Arc(300, 204, 228, 312, 6);
  ASSERT_GT(CountPixelsNear(300, 200, 12, 10), 0);
  ObjectHit(0, *rock);
  EXPECT_EQ(Game.Score[0], 3);
  EXPECT_TRUE(Game.BombReady[0]);
  EXPECT_EQ(CountPixelsNear(300, 200, 12, 10), 0);
  ASSERT_EQ(ObjectCount(0), 2);
  // The pieces lie one parent size away on both axes, in opposite directions: 300 + 18 and 200 -
  // 18 for the first, 300 - 18 and 200 + 18 for the second.
  EXPECT_EQ(NthObject(0, 0)->X, 318);
  EXPECT_EQ(NthObject(0, 0)->Y, 182);
  EXPECT_EQ(NthObject(0, 1)->X, 282);
  EXPECT_EQ(NthObject(0, 1)->Y, 218);
  EXPECT_EQ(NthObject(0, 0)->Size, 13);
}

TEST_F(HitsTest, FrowningLargeRockLosesItsMouthButGivesNoBomb) {
  Game.BombReady[0] = false;
  SpaceObject* rock = MakeObject(300, 200, 18, 30);
  ASSERT_NE(rock, nullptr);
  SetColor(15);
  Circle(300, 212, 4);
  ObjectHit(0, *rock);
  EXPECT_FALSE(Game.BombReady[0]);
  EXPECT_EQ(CountPixelsNear(300, 212, 6, 15), 0);
}

// The first four hits cost a hit point each and count as hits, but pay nothing. The fifth removes
// the egg, adds its timer of 5 to the score and lowers the egg count from 3 to 2.
TEST_F(HitsTest, EggTakesFiveHitsAndPaysItsTimerWithoutANumber) {
  Game.EggCount[0] = 3;
  SpaceObject* egg = MakeObject(200, 200, 18, 5);
  ASSERT_NE(egg, nullptr);
  egg->State = EggState;
  egg->HitPoints = 5;
  egg->Colour = 2;
  for (int hit = 1; hit <= 4; ++hit) {
    ObjectHit(0, *egg);
    ASSERT_EQ(ObjectCount(0), 1);
    EXPECT_EQ(egg->HitPoints, 5 - hit);
    EXPECT_EQ(Game.HitCount[0], hit);
    EXPECT_EQ(Game.Score[0], 0);
    EXPECT_EQ(Sounds.CurrentSound.Bytes[1], 242);
    // The colour changes when one hit point is left, which is after the fourth hit.
    EXPECT_EQ(egg->Colour, hit == 4 ? 4 : 2) << "after hit " << hit;
  }
  ObjectHit(0, *egg);
  EXPECT_EQ(ObjectCount(0), 0);
  EXPECT_EQ(Game.Score[0], 5);
  EXPECT_EQ(Game.EggCount[0], 2);
  EXPECT_EQ(Game.HitCount[0], 5);
  EXPECT_EQ(FloatingNumber.Value, 0);
  EXPECT_EQ(FloatingNumber.Life, 0);
}

TEST_F(HitsTest, YellowPulsatingObjectShowsItsTimerAsTheBonus) {
  struct Case {
    uint8_t brake;
    int16_t value;
  };
  // The shown value is (timer or 4) divided by the brake factor, rounded down: 37 / 1 = 37, 37 / 2
  // = 18, 37 / 8 = 4.
  const Case cases[] = {{1, 37}, {2, 18}, {8, 4}};
  for (const Case& c : cases) {
    ResetObjects();
    Game.Score[0] = 0;
    Game.BrakeFactor = c.brake;
    SpaceObject* pulsar = MakeObject(200, 150, 10, 33);  // 33 or 4 = 37
    ASSERT_NE(pulsar, nullptr);
    pulsar->State = 16;
    // Two hit points are needed to see both stages: the first hit only recolours the object to 4,
    // the second destroys it and shows the number.
    pulsar->HitPoints = 2;
    pulsar->Colour = 14;
    ObjectHit(0, *pulsar);
    EXPECT_EQ(pulsar->Colour, 4);
    ObjectHit(0, *pulsar);
    EXPECT_EQ(ObjectCount(0), 0);
    EXPECT_EQ(Game.Score[0], 33);  // only the timer counts
    EXPECT_EQ(FloatingNumber.Value, c.value);
    EXPECT_EQ(FloatingNumber.Colour, 14);
    // The number starts 10 to the left of the object's centre and at the same height; a saucer's
    // number also moves 10 left, but 18 up.
    EXPECT_EQ(FloatingNumber.X, 190);
    EXPECT_EQ(FloatingNumber.Y, 150);
    EXPECT_EQ(FloatingNumber.Life, 60);
    EXPECT_TRUE(SameSound(BonusHitSound));
  }
}

// The 25 possible draws split into 0 to 3 for a life, 4 to 8 for a bomb and 9 to 24 for points.
// The values -1 and 1 are markers for life and bomb, not amounts.
TEST_F(HitsTest, WhitePulsatingObjectDrawsLifeBombOrDoubledPoints) {
  std::set<int16_t> seen;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    ResetObjects();
    ResetHits();
    Game.Lives[0] = 2;
    Game.Score[0] = 0;
    Game.BombReady[0] = false;
    Randomize(seed);
    SpaceObject* pulsar = MakeObject(200, 150, 15, 50);
    ASSERT_NE(pulsar, nullptr);
    pulsar->HitPoints = 1;
    pulsar->Colour = 6;  // white ones turn brown at their last hit point
    // The known draw is taken after the object exists, so any draws used while creating it cannot
    // shift the result.
    const uint32_t r = WithKnownDraw(25, [&] { ObjectHit(0, *pulsar); });
    if (r <= 3) {
      EXPECT_EQ(FloatingNumber.Value, -1);
      EXPECT_EQ(FloatingNumber.Colour, 12);
      EXPECT_EQ(Game.Lives[0], 3);
    } else if (r <= 8) {
      EXPECT_EQ(FloatingNumber.Value, 1);
      EXPECT_EQ(FloatingNumber.Colour, 12);
      EXPECT_TRUE(Game.BombReady[0]);
    } else {
      // With a timer of 50 this is 100 or 4, which stays 100 because that bit is already set.
      EXPECT_EQ(FloatingNumber.Value, (2 * 50) | 4);
      EXPECT_EQ(FloatingNumber.Colour, 15);
      EXPECT_EQ(Game.Lives[0], 2);
    }
    seen.insert(FloatingNumber.Value);
  }
  // Guards the loop itself: without it the test would pass even if one of the three outcomes never
  // came up in the 300 seeds.
  EXPECT_EQ(seen, (std::set<int16_t>{-1, 1, 100}));
}

TEST_F(HitsTest, SaucerIsWorthOnlyItsBonus) {
  struct Case {
    int16_t state;
    int16_t saucerLevel;
    int16_t level;
    uint8_t brake;
    int16_t value;
  };
  // The value is (saucer level shifted right by one + state + half the level) x 10, cut to a
  // signed 16-bit word and then divided by the brake factor. For 55, 6 and 30 that is (27 + 6 +
  // 15) x 10 = 480. For a saucer level of -4 it is (32766 + 1) x 10 = 327670, which wraps to -10.
  // The last case wraps to 30, and 30 div 4 = 7.
  const Case cases[] = {
      {3, 8, 5, 2, 45},  // ((4 + 3 + 2) x 10) div 2
      {1, 0, 0, 1, 10},   {6, 55, 30, 1, 480},
      {1, -4, 0, 1, -10},  // the shifted word 32766 makes the 16-bit product wrap
      {2, -1, 4, 4, 7},    // (32767 + 2 + 2) x 10 wraps to 30
  };
  for (const Case& c : cases) {
    ResetObjects();
    Game.Score[0] = 1000;
    Game.SaucerLevel[0] = c.saucerLevel;
    Game.Level[0] = c.level;
    Game.BrakeFactor = c.brake;
    SpaceObject* saucer = MakeObject(400, 100, 8, 200);
    ASSERT_NE(saucer, nullptr);
    saucer->State = c.state;
    ObjectHit(0, *saucer);
    EXPECT_EQ(FloatingNumber.Value, c.value) << "state " << c.state << " level " << c.saucerLevel;
    // A negative bonus lowers the score, here from 1000 to 990. The timer of 200 adds nothing,
    // unlike that of a pulsating object.
    EXPECT_EQ(Game.Score[0], static_cast<uint16_t>(1000 + c.value));
    EXPECT_EQ(FloatingNumber.Colour, c.state + 8);
    EXPECT_EQ(FloatingNumber.X, 390);
    EXPECT_EQ(FloatingNumber.Y, 82);
    EXPECT_EQ(FloatingNumber.Life, 60);
    EXPECT_EQ(ObjectCount(0), 0);
    EXPECT_TRUE(SameSound(BonusHitSound));
  }
}

TEST_F(HitsTest, WhiteSaucerGivesLifeBombOrPointsByItsDraw) {
  const int16_t saucerLevel = 20;
  int lives = 0, bombs = 0, points = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    ResetObjects();
    ResetHits();
    Game.Lives[0] = 2;
    Game.BombReady[0] = false;
    Game.Score[0] = 0;
    Game.SaucerLevel[0] = saucerLevel;
    Game.Level[0] = 9;
    Randomize(seed);
    SpaceObject* saucer = MakeObject(400, 100, 8, 200);
    ASSERT_NE(saucer, nullptr);
    saucer->State = 7;
    // The range shrinks as the saucer level rises: at level 20 the draw is one of 80 values. The
    // life keeps its 4 values, so its chance grows with the level.
    const uint32_t r = WithKnownDraw(100 - saucerLevel, [&] { ObjectHit(0, *saucer); });
    if (r <= 3) {
      ++lives;
      EXPECT_EQ(FloatingNumber.Value, -1);
      EXPECT_EQ(FloatingNumber.Colour, 12);
      EXPECT_EQ(Game.Lives[0], 3);
      EXPECT_EQ(Game.Score[0], 0);
    } else if (r <= 20) {
      ++bombs;
      EXPECT_EQ(FloatingNumber.Value, 1);
      EXPECT_EQ(FloatingNumber.Colour, 12);
      EXPECT_TRUE(Game.BombReady[0]);
      EXPECT_EQ(Game.Score[0], 0);
    } else {
      ++points;
      // Here the saucer level counts in full, not halved as for the coloured saucers: 20 + 7 + 9
      // div 2 = 31, times 10.
      EXPECT_EQ(FloatingNumber.Value, (20 + 7 + 4) * 10);
      EXPECT_EQ(FloatingNumber.Colour, 15);
      EXPECT_EQ(Game.Score[0], 310);
    }
  }
  // 4, 17 and 59 in 80 draws.
  EXPECT_NEAR(lives, 400 * 4 / 80, 12);
  // The expected counts over 400 seeds are 20 lives, 85 bombs and 295 points. The margins allow
  // for the spread of the draws.
  EXPECT_NEAR(bombs, 400 * 17 / 80, 25);
  EXPECT_NEAR(points, 400 * 59 / 80, 30);
}

// A hit without a bonus of its own still wipes the number from the screen, yet leaves the value
// and the remaining life in the record.
TEST_F(HitsTest, NewBonusErasesTheOldNumberButKeepsItsRecordUntilReplaced) {
  FloatingNumber = {100, 100, 45, 30, 15};
  DrawFloatingNumber(15);
  ASSERT_GT(CountPixelsNear(110, 105, 15, 15), 0);
  SpaceObject* rock = MakeObject(300, 300, 8);
  ASSERT_NE(rock, nullptr);
  ObjectHit(0, *rock);
  EXPECT_EQ(CountPixelsNear(110, 105, 15, 15), 0);
  EXPECT_EQ(FloatingNumber.Value, 45);
  EXPECT_EQ(FloatingNumber.Life, 30);
}

TEST_F(HitsTest, DrawFloatingNumberUsesTheIconsForPlusAndMinusOne) {
  struct Case {
    int16_t value;
    std::string text;
  };
  // The values 1 and -1 are drawn as one character each because they stand for a bomb and a life;
  // other values appear as decimal text.
  const Case cases[] = {{1, "\xE9"}, {-1, "\x7F"}, {45, "45"}, {1234, "1234"}};
  for (const Case& c : cases) {
    FloatingNumber = {200, 100, c.value, 60, 14};
    const auto drawn = PixelsOf([] { DrawFloatingNumber(14); });
    const auto expected = PixelsOf([&] {
      SetColor(14);
      OutTextXY(200, 100, c.text);
    });
    EXPECT_EQ(drawn, expected) << "value " << c.value;
    DrawFloatingNumber(14);
    EXPECT_GT(CountPixelsNear(210, 105, 20, 14), 0);
    // Drawing the same record in colour 0 is how a number is erased, so the record must not change
    // between the two calls.
    DrawFloatingNumber(0);
    EXPECT_EQ(CountPixelsNear(210, 105, 20, 14), 0);
  }
}

class ShipCollisionTest : public HitsTest {};

// With the shield up, a ram keeps energy, position and lives but still counts as a shot and a hit,
// pays the rock's usual 19 - 13 = 6 points and splits it.
TEST_F(ShipCollisionTest, ShieldedShipRamsAMediumRockAndFliesOn) {
  PlaceShip(0);
  Ships[0].ShieldTimer = 3;
  ASSERT_NE(MakeObject(340, 240, 13), nullptr);  // the nose (332, 240) is inside
  UpdateShip(0);
  EXPECT_EQ(Ships[0].Energy, 14);
  EXPECT_EQ(Ships[0].X, 320);
  EXPECT_EQ(Game.Lives[0], 2);
  EXPECT_EQ(Game.ShotCount[0], 1);
  EXPECT_EQ(Game.HitCount[0], 1);
  EXPECT_EQ(Game.Score[0], 6);
  EXPECT_EQ(ObjectCount(0), 2);
}

TEST_F(ShipCollisionTest, TwoHullPointsInsideCostExactlyOneLife) {
  PlaceShip(0);
  // Nose (332, 240) and right rear corner (315, 245) are inside, the left rear corner is not.
  ASSERT_NE(MakeObject(324, 250, 13), nullptr);
  // The rock's square spans 311 to 337 across and 237 to 263 down, so two corners match in one
  // update. The collision must end at the first match, or a second life and a second hit would be
  // counted.
  UpdateShip(0);
  EXPECT_EQ(Game.Lives[0], 1);
  EXPECT_EQ(Ships[0].Energy, 0);
  EXPECT_EQ(Ships[0].X, ParkedPosition);
  EXPECT_EQ(Ships[0].Y, ParkedPosition);
  EXPECT_EQ(Game.ShotCount[0], 1);
  EXPECT_EQ(Game.HitCount[0], 1);
  EXPECT_NE(ShipWreckSlot, 0);
  EXPECT_EQ(CountPixelsNear(320, 240, 15, 12), 0);  // the lost ship is not drawn
  // The object's hit sound follows the crash in the same frame and replaces it.
  EXPECT_EQ(Sounds.CurrentSound.Bytes[1], 247);
}

TEST_F(ShipCollisionTest, EachCornerOfTheHullAloneRams) {
  for (int k = 0; k < 3; ++k) {
    ResetObjects();
    Game.Lives = {2, 2};
    PlaceShip(0);
    // A small rock whose square holds corner k on its edge, away from the ship's centre.
    const Point corner = HullOutline(Ships[0])[k];
    // Shifts the rock by its own size away from the ship, so the corner lies exactly on the edge,
    // which counts as inside. The nose at (332, 240) gets a rock at (340, 240), whose square
    // begins at 332.
    const auto away = [](int from, int centre) {
      return from > centre ? 8 : from < centre ? -8 : 0;
    };
    SpaceObject* rock =
        MakeObject(corner.X + away(corner.X, 320), corner.Y + away(corner.Y, 240), 8);
    ASSERT_NE(rock, nullptr);
    for (int other = 0; other < 3; ++other) {
      const Point point = HullOutline(Ships[0])[other];
      // Confirms the setup before the update: if a second corner were inside as well, the test
      // could not tell which one rammed.
      ASSERT_EQ(InsideObjectSquare(point.X, point.Y, *rock), other == k) << k << " " << other;
    }
    UpdateShip(0);
    EXPECT_EQ(Game.Lives[0], 1) << "corner " << k;
    EXPECT_EQ(ObjectCount(0), 0) << "corner " << k;
  }
}

TEST_F(ShipCollisionTest, ShipWithoutEnergyNeverCollides) {
  // As after DuelHit or the end box: the update of a destroyed ship whose hull was last computed
  // inside an object must not cost a second life or leave a second wreck.
  struct Case {
    int mode;
    bool parked;
  };
  const Case cases[] = {{0, false}, {0, true}, {3, false}, {3, true}};
  for (const Case& c : cases) {
    ResetObjects();
    Stored.GameMode = static_cast<uint8_t>(c.mode);
    Game.Lives = {2, 2};
    Game.ShotCount = {0, 0};
    Game.HitCount = {0, 0};
    Game.Score = {0, 0};
    PlaceShip(0);
    Ships[0].Energy = 0;
    if (c.parked) ParkShip(0);
    ASSERT_NE(MakeObject(324, 250, 13), nullptr);  // the hull as placed lies inside
    UpdateShip(0);
    EXPECT_EQ(Game.Lives[0], 2) << "mode " << c.mode;
    EXPECT_EQ(Game.ShotCount[0], 0);
    EXPECT_EQ(Game.HitCount[0], 0);
    EXPECT_EQ(Game.Score[0], 0);
    // A rammed rock of size 13 would have left two pieces, so a count of 1 shows that the rock was
    // not touched.
    EXPECT_EQ(ObjectCount(0), 1);
    EXPECT_EQ(ShipWreckSlot, 0);
  }
}

TEST_F(ShipCollisionTest, DuelKillOverARockCostsOneLife) {
  Stored.GameMode = 3;
  PlaceShip(0);
  PlaceShip(1);
  // The update has to come before the rock is made; otherwise the ship would ram it here and lose
  // its life before the duel hit.
  UpdateShip(1);
  Ships[1].Energy = 1;
  // A rock right under ship 1 (hull around 310, 240) that its last update did not yet meet.
  ASSERT_NE(MakeObject(310, 240, 13), nullptr);
  EXPECT_TRUE(DuelHit(0, 8, 310, 240, 1));
  EXPECT_EQ(Game.Lives[1], 1);
  EXPECT_EQ(Ships[1].X, ParkedPosition);
  EXPECT_EQ(ObjectCount(0), 1);
  EXPECT_EQ(Game.ShotCount[1], 0);
}

// At this sound level the rock's hit sound does not replace the crash, as it does in the test with
// two hull points inside.
TEST_F(ShipCollisionTest, CrashIsHeardWhereTheHitSoundMayNotStart) {
  Stored.SoundLevel = 2;
  PlaceShip(0);
  ASSERT_NE(MakeObject(332, 240, 8), nullptr);
  UpdateShip(0);
  EXPECT_TRUE(SameSound(CrashSound));
}

TEST_F(ShipCollisionTest, OnlyTheFirstObjectOfTheListIsRammed) {
  PlaceShip(0);
  ASSERT_NE(MakeObject(600, 50, 8), nullptr);  // far away
  SpaceObject* first = MakeObject(333, 241, 8);
  SpaceObject* second = MakeObject(331, 239, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both near rocks contain the nose at (332, 240). New objects go to the end of the list, so the
  // one made earlier is met first and removed; the far rock and the second one remain.
  UpdateShip(0);
  EXPECT_EQ(ObjectCount(0), 2);
  EXPECT_EQ(NthObject(0, 1), second);
  EXPECT_EQ(Game.Lives[0], 1);
}

TEST_F(ShipCollisionTest, DuelHitOutsideTheDuelTouchesNothing) {
  Stored.GameMode = 2;
  PlaceShip(0);
  PlaceShip(1);
  EXPECT_FALSE(DuelHit(0, 8, 310, 240, 1));
  EXPECT_EQ(Ships[1].Energy, 14);
  EXPECT_EQ(Game.HitCount[0], 0);
  EXPECT_EQ(Game.Score[0], 0);
}

TEST_F(ShipCollisionTest, DuelHitsDamageAndKillTheOtherShip) {
  struct Case {
    uint8_t energy;
    int damage;
    uint8_t shield;
    int dx;
    bool hit;
    uint8_t energyAfter;
    uint16_t scoreAfter;
    int16_t livesAfter;
  };
  // The reach of 8 includes its edge: an offset of 8 hits, 9 misses. A running shield blocks the
  // hit altogether. The score grows by the damage, plus 100 for a kill: 3 + 100 = 103, even when
  // only 2 energy was left. Energy stops at 0 instead of wrapping below it.
  const Case cases[] = {{14, 1, 0, 0, true, 13, 1, 2},  {14, 1, 0, 8, true, 13, 1, 2},
                        {14, 1, 0, 9, false, 14, 0, 2}, {14, 1, 3, 0, false, 14, 0, 2},
                        {2, 3, 0, -8, true, 0, 103, 1}, {3, 3, 0, 0, true, 0, 103, 1},
                        {4, 3, 0, 0, true, 1, 3, 2}};
  Stored.GameMode = 3;
  for (const Case& c : cases) {
    ResetObjects();
    Game.Score = {0, 0};
    Game.Lives = {2, 2};
    Game.HitCount = {0, 0};
    PlaceShip(0);
    PlaceShip(1);
    Ships[1].Energy = c.energy;
    Ships[1].ShieldTimer = c.shield;
    EXPECT_EQ(DuelHit(0, 8, 310 + c.dx, 240, c.damage), c.hit) << "energy " << int(c.energy);
    EXPECT_EQ(Ships[1].Energy, c.energyAfter);
    EXPECT_EQ(Game.Score[0], c.scoreAfter);
    EXPECT_EQ(Game.Lives[1], c.livesAfter);
    EXPECT_EQ(Game.HitCount[0], c.hit ? 1 : 0);
    if (c.energyAfter == 0) {
      EXPECT_EQ(Ships[1].X, ParkedPosition);
      EXPECT_NE(ShipWreckSlot, 0);
    }
    if (c.hit) {
      // The same sound is expected for a kill as for mere damage.
      EXPECT_TRUE(SameSound(BumpSound));
    }
  }
  // A parked ship is never hit.
  ParkShip(1);
  // Even the bomb's reach of 87 around the old position finds nothing, since parking moves the
  // ship away.
  EXPECT_FALSE(DuelHit(0, 87, 310, 240, 3));
}

class SmartBombTest : public HitsTest {};

// One pass can leave objects within reach standing, because removing the head moves the others up
// while the walk goes on from the second place. Clearing a crowded square therefore takes repeated
// passes.
TEST_F(SmartBombTest, SweepGoesOnFromTheSecondObjectAfterAHit) {
  PlaceShip(0);
  SpaceObject* a = MakeObject(300, 200, 8);
  SpaceObject* b = MakeObject(310, 200, 8);
  SpaceObject* c = MakeObject(320, 200, 8);
  ASSERT_TRUE(a && b && c);
  BombSweep(0);
  // a is hit; the walk goes on from the new second object (c), so b waits for the next pass.
  ASSERT_EQ(ObjectCount(0), 1);
  EXPECT_EQ(ObjectHead[0], b);
  EXPECT_EQ(Game.ShotCount[0], 2);
  EXPECT_EQ(Game.HitCount[0], 2);
  BombSweep(0);
  EXPECT_EQ(ObjectCount(0), 0);
}

// After the sole object is gone there is no second one to go on from, so the walk has to stop
// there. A sweep over the empty list adds no hit, which is why the count stays 1.
TEST_F(SmartBombTest, SweepEndsSafelyWhenTheListEmpties) {
  PlaceShip(0);
  ASSERT_NE(MakeObject(330, 250, 8), nullptr);
  BombSweep(0);
  EXPECT_EQ(ObjectCount(0), 0);
  EXPECT_EQ(ObjectHead[0], nullptr);
  BombSweep(0);
  EXPECT_EQ(Game.HitCount[0], 1);
}

// Distances are taken on each axis, with the ship's fraction included, and exactly 87 is still
// inside. Pieces created by the blast are hit too when they lie in the square.
TEST_F(SmartBombTest, BombClearsItsSquareButSparesPulsatingObjects) {
  PlaceShip(0);
  Ships[0].X = 300.4;
  Ships[0].Y = 300;
  SpaceObject* pulsar = MakeObject(350, 300, 10);
  SpaceObject* far = MakeObject(388, 300, 8);  // 87.6 away: outside
  ASSERT_TRUE(pulsar && far);
  ASSERT_NE(MakeObject(387, 300, 8), nullptr);   // 86.6 away: inside
  ASSERT_NE(MakeObject(300, 387, 13), nullptr);  // on the edge; its pieces too partly
  ASSERT_NE(MakeObject(250, 250, 18), nullptr);  // splits twice inside the square
  Game.BombReady[0] = true;
  SmartBomb(0);
  EXPECT_FALSE(Game.BombReady[0]);
  for (SpaceObject* o = ObjectHead[0]; o != nullptr; o = o->Next) {
    const bool inReach = std::abs(300.4 - o->X) <= 87 && std::abs(o->Y - 300) <= 87;
    // Pulsating objects have sizes 10 and 15, divisible by 5, while the rock sizes 8, 13 and 18
    // are not, so the size alone tells them apart.
    EXPECT_TRUE(!inReach || o->Size % 5 == 0) << "left at " << o->X << "," << o->Y;
  }
  EXPECT_EQ(ObjectHead[0], pulsar);
  EXPECT_EQ(pulsar->Next, far);
  EXPECT_EQ(Game.ShotCount[0], Game.HitCount[0]);
  // The terms are the small rock, the rock on the edge with the one piece that falls inside, and
  // the large rock with its two medium and four small pieces.
  EXPECT_EQ(Game.HitCount[0], 10);                  // 1 + (1 + 1) + (1 + 2 + 4)
  EXPECT_EQ(CountPixelsNear(300, 300, 82, 15), 0);  // the rings are gone again
}

TEST_F(SmartBombTest, TheRingsAreShownBeforeTheyAreErased) {
  PlaceShip(0);
  Ships[0].X = 300;
  Ships[0].Y = 300;
  int shownRingPixels = -1;
  // The pixels are counted at the moment of showing, as the rings are already erased when
  // SmartBomb returns. The starting value of -1 makes the test fail if nothing is ever shown.
  host_.OnPresent([&] { shownRingPixels = CountPixelsNear(300, 300, 82, 15); });
  Game.BombReady[0] = true;
  SmartBomb(0);
  EXPECT_GT(shownRingPixels, 9 * 40);  // nine white rings were on the screen when it was shown
  EXPECT_EQ(CountPixelsNear(300, 300, 82, 15), 0);
}

TEST_F(SmartBombTest, BombHitsTheOtherShipInTheDuel) {
  Stored.GameMode = 3;
  PlaceShip(0);
  PlaceShip(1);
  // Puts ship 1 exactly 87 from ship 0, the farthest distance that still counts. The bomb then
  // does 3 damage, 14 - 3 = 11, and pays 3 points without the 100 for a kill.
  Ships[1].X = 330 + 87;
  Game.BombReady[0] = true;
  SmartBomb(0);
  EXPECT_EQ(Ships[1].Energy, 11);
  EXPECT_EQ(Game.Score[0], 3);
  EXPECT_FALSE(Game.BombReady[0]);
}

}  // namespace
}  // namespace korvanex::testing
