// Tests of the object records and lists: creation, removal, the pool's limit and the wreck slots.
#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/game_loop.h"
#include "gameplay_test_support.h"
#include "objects/shapes.h"
#include "objects/space_object.h"
#include "objects_test_support.h"
#include "ships/hits.h"

namespace korvanex::testing {
namespace {

using SpaceObjectTest = ObjectsTest;

// What CreateObject derives from the size alone: the colour and the factor applied to the randomly
// drawn speed.
struct CreationCase {
  int Size;
  uint8_t Colour;
  Real Boost;
};

TEST_F(SpaceObjectTest, CreateObjectFillsTheRecordInOrder) {
  // The boost grows as objects get smaller: 1.0 at size 18, 1.2 at 13, and 1.2 * 1.2 = 1.44 at 8
  // and 6. Size 10 shows that colour and boost are chosen separately, since it has the colour of
  // size 6 but the boost of size 13.
  for (const CreationCase c :
       {CreationCase{6, 15, 1.44}, CreationCase{8, 13, 1.44}, CreationCase{13, 11, 1.2},
        CreationCase{18, 10, 1.0}, CreationCase{10, 15, 1.2}}) {
    SCOPED_TRACE("size " + std::to_string(c.Size));
    ResetObjects();
    // The same draws again by hand: first the speed, then the shape.
    Randomize(99);
    SpaceObject expected;
    RandomSpeed(expected);
    MakeShape(expected.Shape, c.Size, 1);
    // Seeding again replays the same random numbers. The results agree only if CreateObject draws
    // the speed before the shape and draws nothing ahead of them, so a change in the order of
    // draws fails here.
    Randomize(99);
    CreateObject(100, 200, c.Size, 1, 0);
    const SpaceObject* object = NewestObject;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ObjectHead[1], object);
    EXPECT_EQ(ObjectTail[1], object);
    EXPECT_EQ(ObjectHead[0], nullptr);
    EXPECT_EQ(object->X, 100);
    EXPECT_EQ(object->Y, 200);
    // The boosted speed is a floating-point product, which may be rounded differently from the one
    // computed here, hence the small tolerance.
    EXPECT_NEAR(object->VX, expected.VX * c.Boost, 1e-12);
    EXPECT_NEAR(object->VY, expected.VY * c.Boost, 1e-12);
    EXPECT_EQ(object->Shape, expected.Shape);
    EXPECT_EQ(object->Outline, expected.Shape);  // still relative to the centre
    EXPECT_EQ(object->Size, c.Size);
    EXPECT_EQ(object->Colour, c.Colour);
    EXPECT_EQ(object->Timer, 0);
    EXPECT_EQ(object->State, 0);
    EXPECT_EQ(object->HitPoints, 0);
    EXPECT_EQ(object->LineStyle, 0);
    EXPECT_EQ(object->LinePattern, 65535);
    EXPECT_EQ(object->Next, nullptr);
  }
}

TEST_F(SpaceObjectTest, TimerIsAByteAndMinusOneMeansTheLongest) {
  CreateObject(0, 0, 8, 0, -1);
  // Stored in a byte, -1 wraps to 256 - 1 = 255.
  EXPECT_EQ(NewestObject->Timer, 255);
  CreateObject(0, 0, 8, 0, 90);
  EXPECT_EQ(NewestObject->Timer, 90);
}

TEST_F(SpaceObjectTest, NewObjectsAreAppendedAtTheTailOfTheirPlayersList) {
  SpaceObject* a = MakeStill(1, 1, 18);
  SpaceObject* b = MakeStill(2, 2, 13);
  // Creating an object for the other player between b and c checks that each list links through
  // its own tail: b must still be followed by c.
  CreateObject(3, 3, 8, 1, 0);
  SpaceObject* other = NewestObject;
  SpaceObject* c = MakeStill(4, 4, 8);
  EXPECT_EQ(ListOf(0), (std::vector<SpaceObject*>{a, b, c}));
  EXPECT_EQ(ListOf(1), (std::vector<SpaceObject*>{other}));
  EXPECT_EQ(ObjectTail[0], c);
  EXPECT_EQ(ObjectCount(0), 3);
  EXPECT_EQ(ObjectCount(1), 1);
  EXPECT_EQ(LiveObjectCount(), 4);
}

// Which of three objects is removed, and what the list and the answer are afterwards.
struct RemovalCase {
  const char* Name;
  int Removed;
  std::vector<int> Left;
  int Before;  // index of the predecessor answered, -1 for "before the head"
};

TEST_F(SpaceObjectTest, RemoveObjectUnlinksAndAnswersWhereAWalkGoesOn) {
  const std::vector<RemovalCase> cases = {
      {"first", 0, {1, 2}, -1}, {"middle", 1, {0, 2}, 0}, {"last", 2, {0, 1}, 1}};
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetObjects();
    std::vector<SpaceObject*> objects;
    for (int i = 0; i < 3; ++i) objects.push_back(MakeStill(100 + 50 * i, 100, 8));
    // The removed record can no longer be asked for its Next, so the caller gets the predecessor
    // instead. Removing the middle object answers object 0, whose Next is now object 2. Removing
    // the first answers null, which tells the walk to go on from the new head.
    SpaceObject* before = RemoveObject(*objects[c.Removed]);
    EXPECT_EQ(before, c.Before < 0 ? nullptr : objects[c.Before]);
    std::vector<SpaceObject*> expected;
    for (int i : c.Left) expected.push_back(objects[i]);
    EXPECT_EQ(ListOf(0), expected);
    EXPECT_EQ(ObjectHead[0], expected.front());
    EXPECT_EQ(ObjectTail[0], expected.back());
    EXPECT_EQ(LiveObjectCount(), 2);
    // The walk goes on with the object that followed the removed one.
    SpaceObject* next = before != nullptr ? before->Next : ObjectHead[0];
    EXPECT_EQ(next, c.Removed + 1 < 3 ? objects[c.Removed + 1] : nullptr);
  }
}

TEST_F(SpaceObjectTest, RemovingTheOnlyObjectEmptiesTheListForTheNextOne) {
  SpaceObject* only = MakeStill(100, 100, 13);
  EXPECT_EQ(RemoveObject(*only), nullptr);
  EXPECT_EQ(ObjectHead[0], nullptr);
  // The tail has to be cleared along with the head. New objects are linked behind the tail, so a
  // stale one would attach the next object to a freed record.
  EXPECT_EQ(ObjectTail[0], nullptr);
  EXPECT_EQ(NewestObject, nullptr);  // never left pointing at a freed record
  SpaceObject* fresh = MakeStill(5, 5, 8);
  EXPECT_EQ(ObjectHead[0], fresh);
  EXPECT_EQ(ObjectTail[0], fresh);
}

TEST_F(SpaceObjectTest, RemoveObjectErasesTheOutlineWithTheLineStyleInForce) {
  SpaceObject* rock = MakeStill(200, 200, 18);
  UpdateObjects();  // places and draws the outline
  // Colour 10 is what CreateObject gives size 18, so counting it finds this rock's outline.
  // Without this check the zero below could pass with nothing ever drawn.
  ASSERT_GT(CountPixels(10), 20);
  // RemoveObject does not set the line style itself, so the caller must have the style of the
  // drawn outline in force. A patterned line would leave some of the pixels behind.
  SetLineStyle(0, 0, 1);
  RemoveObject(*rock);
  EXPECT_EQ(CountPixels(10), 0);
}

// Timer is looked at only when Leaves is true; the zeros in the other cases are fillers.
struct DebrisCase {
  const char* Name;
  int Size;
  uint8_t Colour;
  int16_t State;
  bool Leaves;
  int16_t Timer;
};

TEST_F(SpaceObjectTest, OnlyOrdinaryObjectsLeaveDebrisLastingEighteenLessTheirColour) {
  const std::vector<DebrisCase> cases = {{"small rock", 8, 13, 0, true, 5},
                                         {"medium rock", 13, 11, 0, true, 7},
                                         {"large rock", 18, 10, 0, true, 8},
                                         {"white shot", 6, 15, 0, true, 3},
                                         {"saucer", 8, 13, 3, false, 0},
                                         {"egg", 18, 2, EggState, false, 0},
                                         {"pulsating object", 20, 14, 120, false, 0},
                                         {"jittering rock", 13, 11, 1, false, 0}};
  for (const DebrisCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetObjects();
    SpaceObject* object = MakeStill(300, 100, c.Size);
    object->Colour = c.Colour;
    // The state decides, not the size or colour: the saucer case has the small rock's size 8 and
    // colour 13, yet with state 3 it leaves nothing. For state 0 the debris lasts 18 - 13 = 5.
    object->State = c.State;
    RemoveObject(*object);
    if (c.Leaves) {
      EXPECT_EQ(Wrecks[0].Size, c.Size);
      EXPECT_EQ(Wrecks[0].Timer, c.Timer);
      EXPECT_EQ(Wrecks[0].X, 300);
      EXPECT_EQ(Wrecks[0].Colour, c.Colour);
    } else {
      // A size of 0 is what marks a slot as free.
      EXPECT_EQ(Wrecks[0].Size, 0);
    }
  }
}

TEST_F(SpaceObjectTest, StoreWreckTakesTheFirstFreeSlotAndAnswersTenWhenAllAreBusy) {
  SpaceObject rock;
  rock.Size = 13;
  rock.Colour = 11;
  // Slots are numbered from 1 in answers and in ClearWrecks, while the array counts from 0, so
  // slot 4 is Wrecks[3]. The answer when all are busy is one past the last slot number.
  for (int slot = 1; slot <= WreckSlotCount; ++slot) EXPECT_EQ(StoreWreck(rock, 7), slot);
  ClearWrecks(4);
  EXPECT_EQ(Wrecks[3].Size, 0);
  rock.Size = 8;
  EXPECT_EQ(StoreWreck(rock, 5), 4);
  EXPECT_EQ(Wrecks[3].Size, 8);

  // A copy by value, not a reference, or the comparison below would check the slots against
  // themselves.
  const auto before = Wrecks;
  rock.Size = 18;
  EXPECT_EQ(StoreWreck(rock, 8), 10);
  for (int i = 0; i < WreckSlotCount; ++i) EXPECT_EQ(Wrecks[i].Size, before[i].Size);
}

TEST_F(SpaceObjectTest, ClearingASlotZeroesEveryField) {
  SpaceObject rock;
  rock.Size = 18;
  rock.X = 5;
  rock.Colour = 10;
  StoreWreck(rock, 8);
  // A second wreck is stored so that clearing slot 1 can be seen to leave slot 2 alone.
  StoreWreck(rock, 8);
  ClearWrecks(1);
  EXPECT_EQ(Wrecks[0].Size, 0);
  EXPECT_EQ(Wrecks[0].X, 0);
  EXPECT_EQ(Wrecks[0].LinePattern, 0);
  EXPECT_EQ(Wrecks[1].Size, 18);
  // Slot number 0 stands for all slots, which is possible because real slots start at 1.
  ClearWrecks(0);
  for (const SpaceObject& wreck : Wrecks) {
    EXPECT_EQ(wreck.Size, 0);
    EXPECT_EQ(wreck.Timer, 0);
    EXPECT_EQ(wreck.LinePattern, 0);
  }
}

TEST_F(SpaceObjectTest, FreeObjectsEmptiesOneListAndAllWreckSlots) {
  SpaceObject rock;
  rock.Size = 8;
  StoreWreck(rock, 5);
  FreeObjects(0);  // an empty list still empties the slots
  EXPECT_EQ(Wrecks[0].Size, 0);

  MakeStill(1, 1, 18);
  MakeStill(2, 2, 8);
  // Made last and for the other player, so NewestObject points into a list that FreeObjects(0)
  // must not touch. The wreck slots, by contrast, are shared by both players and are emptied
  // whichever list is freed.
  CreateObject(3, 3, 13, 1, 0);
  StoreWreck(rock, 5);
  FreeObjects(0);
  EXPECT_EQ(ObjectHead[0], nullptr);
  EXPECT_EQ(ObjectTail[0], nullptr);
  EXPECT_EQ(ObjectCount(1), 1);
  EXPECT_NE(NewestObject, nullptr);  // player 1's object is still there
  EXPECT_EQ(Wrecks[0].Size, 0);
  EXPECT_EQ(LiveObjectCount(), 1);
}

struct ShipWreckCase {
  uint8_t Mode;
  int Player;
  uint8_t Colour;
};

TEST_F(SpaceObjectTest, WreckShipStartsTheShipsDebrisInItsColour) {
  // The colour depends on mode and player: player 0 has 12 in mode 0 but 15 in mode 1, and player
  // 1 has 14 in both modes tried.
  for (const ShipWreckCase c : {ShipWreckCase{0, 0, 12}, ShipWreckCase{1, 0, 15},
                                ShipWreckCase{2, 1, 14}, ShipWreckCase{3, 1, 14}}) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + " player " + std::to_string(c.Player));
    ResetObjects();
    Stored.GameMode = c.Mode;
    Ships[c.Player].X = 123.4;
    Ships[c.Player].Y = 56.7;
    SpaceObject rock;
    rock.Size = 8;
    StoreWreck(rock, 5);  // slot 1 is busy
    WreckShip(c.Player);
    // ShipWreckSlot keeps the number that counts from 1, so slot 2 is Wrecks[1] below.
    EXPECT_EQ(ShipWreckSlot, 2);
    const SpaceObject& wreck = Wrecks[1];
    EXPECT_EQ(wreck.Size, 5);
    EXPECT_EQ(wreck.Timer, 20);
    EXPECT_EQ(wreck.HitPoints, ShipDebrisHitPoints);
    EXPECT_EQ(wreck.Colour, c.Colour);
    EXPECT_EQ(wreck.X, 123.4);
    EXPECT_EQ(wreck.Y, 56.7);
    EXPECT_EQ(wreck.Shape[4], (Point{4, -10}));
  }
}

TEST_F(SpaceObjectTest, WreckShipWithAllSlotsBusyShowsNoWreck) {
  SpaceObject rock;
  rock.Size = 8;
  for (int i = 0; i < WreckSlotCount; ++i) StoreWreck(rock, 5);
  // Starts at a value other than 0 to prove that WreckShip writes the 0 itself. The "all busy"
  // answer of 10 must not end up here, as it would index past the array.
  ShipWreckSlot = 3;
  WreckShip(0);
  EXPECT_EQ(ShipWreckSlot, 0);
}

TEST_F(SpaceObjectTest, ThePoolRefusesObjectsPastItsCapacityAndReusesFreedOnes) {
  SetObjectPoolCapacity(3);
  EXPECT_EQ(ObjectPoolCapacity(), 3);
  SpaceObject* first = MakeStill(1, 1, 8);
  MakeStill(2, 2, 8);
  SpaceObject* third = MakeStill(3, 3, 8);
  ASSERT_NE(third, nullptr);
  CreateObject(4, 4, 8, 0, 0);
  // A refused creation is reported by a null NewestObject, even though earlier objects are still
  // live. Code that uses NewestObject after CreateObject has to test it first.
  EXPECT_EQ(NewestObject, nullptr);
  EXPECT_EQ(ObjectCount(0), 3);
  EXPECT_EQ(ObjectTail[0], third);
  EXPECT_EQ(LiveObjectCount(), 3);

  RemoveObject(*first);
  SpaceObject* again = MakeStill(5, 5, 13);
  ASSERT_NE(again, nullptr);
  // The freed place in the pool says nothing about the place in the list: the new object goes to
  // the tail although the record given back was the head's.
  EXPECT_EQ(ObjectTail[0], again);
  EXPECT_EQ(again->X, 5);
  EXPECT_EQ(ObjectCount(0), 3);

  ResetObjects();  // back to the capacity the program starts with
  EXPECT_EQ(ObjectPoolCapacity(), DefaultObjectPoolCapacity);
  EXPECT_EQ(LiveObjectCount(), 0);
}

TEST_F(SpaceObjectTest, AHitRockWithNoRoomForItsPiecesIsStillRemoved) {
  SetObjectPoolCapacity(2);
  SpaceObject* rock = MakeStill(300, 100, 18);
  SpaceObject* other = MakeStill(500, 400, 8);
  ObjectHit(0, *rock);
  EXPECT_EQ(ListOf(0), (std::vector<SpaceObject*>{other}));  // no pieces: the pool was full
  // The pool now has a free place, so the empty list afterwards shows that size 8 does not split
  // at all.
  ObjectHit(0, *other);
  EXPECT_EQ(ObjectHead[0], nullptr);
  SpaceObject* medium = MakeStill(300, 100, 13);
  ObjectHit(0, *medium);
  // Room for one piece only while the rock itself still holds its record.
  ASSERT_EQ(ObjectCount(0), 1);
  EXPECT_EQ(ObjectHead[0]->Size, 8);
}

}  // namespace
}  // namespace korvanex::testing

namespace korvanex {
namespace {

using PoolExhaustedGameTest = HostedTest;

TEST_F(PoolExhaustedGameTest, ALevelGoesOnWhenNoObjectCanBeMade) {
  constexpr int Capacity = 4;
  SetObjectPoolCapacity(Capacity);
  Stored.GameMode = 0;
  Game.Level = {8, 8};  // more rocks than the pool holds, splitting into pieces it cannot hold
  for (int64_t tick = 5; tick < 1400; tick += 2) host_.PressAt(tick, Key::Space);
  for (int64_t tick = 6; tick < 1400; tick += 9) host_.PressAt(tick, Key::Kp6);
  int mostLive = 0;
  int64_t firstFullTick = -1;
  int hitsWhenFull = -1;
  int hitsLater = -1;
  // The callback holds references to the locals above and runs while PlayGameUntil plays, so they
  // have to outlive that call. The live count is taken before the TurnRunning check, so the limit
  // is also checked between turns.
  host_.OnWait([&](int64_t tick) {
    mostLive = std::max(mostLive, LiveObjectCount());
    if (!Game.TurnRunning) return;
    // The negative start value lets this happen once only: the first full moment fixes the tick
    // and the hit count that later hits are measured against.
    if (firstFullTick < 0 && LiveObjectCount() == Capacity) {
      firstFullTick = tick;
      hitsWhenFull = Game.HitCount[0];
    }
    // Overwritten at each wait during a turn, so it ends up as the last hit count seen while
    // playing.
    if (firstFullTick >= 0) hitsLater = Game.HitCount[0];
  });
  host_.DownAt(1500, Key::LeftCtrl);  // the boss key ends the game
  // Escape has to fall between the press of Ctrl at 1500 and its release at 1530 to count as the
  // combination.
  host_.PressAt(1501, Key::Escape);
  host_.UpAt(1530, Key::LeftCtrl);
  ASSERT_TRUE(PlayGameUntil(20000));
  EXPECT_LE(mostLive, Capacity);
  // Must come before the comparison of hits: if the pool had never filled, both counts would still
  // be -1.
  ASSERT_GE(firstFullTick, 0) << "the pool was never full";
  // Play went on with a full pool: rocks were still hit and split into whatever could be made.
  EXPECT_GT(hitsLater, hitsWhenFull);
}

}  // namespace
}  // namespace korvanex
