// Tests of the per-frame object update: the walk, each kind's behaviour, debris and the turn's end.
#include <algorithm>
#include <string>
#include <vector>

#include "objects/object_update.h"
#include "objects/shapes.h"
#include "objects_test_support.h"
#include "sound/sound.h"

namespace korvanex::testing {
namespace {

// Runs UpdateObjects frame by frame and checks what it leaves in the shared state: the object
// lists, the wrecks, the screen, the sound and the turn flag. Object timers run down by updates,
// while debris and fading follow the tick count, so tests of those must also move the clock with
// NextTick or WaitForTickPhase. An object that is removed may live on in Wrecks as debris, which
// is why the helpers look in both places. All of this is global, so tests that loop over cases
// reset it between them.
class ObjectUpdateTest : public ObjectsTest {
 protected:
  // The colour the object's outline was drawn in: that of its first outline point.
  static int DrawnColour(const SpaceObject& object) {
    // Anything drawn later over this one point changes the answer, so objects whose colour is
    // checked have to stand apart.
    const Point p = object.Outline[0];
    return Screen().At(p.X, p.Y);
  }

  // Updates until the object's Timer is `timer` (at most `limit` updates); false if it never was.
  static bool UpdateUntilTimer(const SpaceObject& object, int timer, int limit = 1000) {
    // The timer is tested before each update, so an object already at the wanted value is not
    // updated at all.
    for (int i = 0; i < limit && object.Timer != timer; ++i) UpdateObjects();
    return object.Timer == timer;
  }

  // The sizes a wreck passes through, one step on every odd tick.
  static std::vector<int> DebrisSizes(int slot) {
    std::vector<int> sizes;
    // Slots count from 1, because a ShipWreckSlot of 0 means that no ship's wreck is showing.
    const SpaceObject& wreck = Wrecks[slot - 1];
    for (int i = 0; i < 200 && wreck.Size != 0; ++i) {
      // The tick is read before the update because it decides whether this update makes a step.
      // Even ticks would only repeat the last size, and the final 0 marks an emptied slot rather
      // than a size.
      const uint32_t before = TickCount();
      UpdateObjects();
      if (before % 2 == 1 && wreck.Size != 0) sizes.push_back(wreck.Size);
      NextTick();
    }
    return sizes;
  }

  // Objects' shots in the list, and those already gone into debris (a shot made with Timer 0 goes
  // on its first update, in the same walk that made it).
  static int ShotsMade() {
    // Shot debris grows from 6 to 9 on its first step and is then no longer counted, so the total
    // has to be taken before that. A ship's wreck also shows size 6 and would be counted by
    // mistake.
    int shots = CountOfSize(0, 6);
    for (const SpaceObject& wreck : Wrecks) shots += wreck.Size == 6 ? 1 : 0;
    return shots;
  }

  static bool SoundIs(const SoundEffect& effect) {
    // The step must still be 1, so only a sound that has just been started matches.
    return Sounds.CurrentSound.Bytes == effect.Bytes && Sounds.SoundStep == 1;
  }
};

TEST_F(ObjectUpdateTest, EveryObjectMovesAndIsDrawnAtItsNewPlace) {
  SpaceObject* rock = MakeStill(100, 100, 13);
  rock->VX = 1.5;
  rock->VY = -2.25;
  UpdateObjects();
  EXPECT_EQ(rock->X, 101.5);
  EXPECT_EQ(rock->Y, 97.75);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rock->Outline[i].X, rock->Shape[i].X + 102);  // Round(101.5) is 102
    EXPECT_EQ(rock->Outline[i].Y, rock->Shape[i].Y + 98);
  }
  EXPECT_EQ(DrawnColour(*rock), 11);
  // The next frame erases the old outline before drawing the new one.
  const auto oldOutline = rock->Outline;
  // The jump of 30 pixels carries the new outline clear of the old first point. With a small move
  // the new drawing could light that point again and the erase could not be checked.
  rock->VX = 30;
  UpdateObjects();
  EXPECT_EQ(Screen().At(oldOutline[0].X, oldOutline[0].Y), 0);
  EXPECT_EQ(DrawnColour(*rock), 11);
}

TEST_F(ObjectUpdateTest, ANewObjectsFirstEraseFallsAroundTheTopLeftCorner) {
  // The corner is filled first because an erase on a black screen would leave no trace.
  SetFillStyle(1, 4);
  Bar(0, 0, 40, 40);
  SpaceObject* rock = MakeStill(300, 300, 13);
  const Point corner = rock->Shape[1];  // down and to the right of the centre
  ASSERT_EQ(Screen().At(corner.X, corner.Y), 4);
  UpdateObjects();
  EXPECT_EQ(Screen().At(corner.X, corner.Y), 0);
  EXPECT_EQ(DrawnColour(*rock), 11);
}

TEST_F(ObjectUpdateTest, ObjectsWrapAroundTheScreenEdges) {
  // Both axes pass their limits in one update: 646 is beyond 645 and 486 is beyond 485.
  SpaceObject* rock = MakeStill(644, 484, 8);
  rock->VX = 2;
  rock->VY = 2;
  UpdateObjects();
  EXPECT_EQ(rock->X, -5);
  EXPECT_EQ(rock->Y, -5);
}

TEST_F(ObjectUpdateTest, GravityPullsMovingObjectsButNotOnesWhoseSpeedsCancel) {
  Game.GravityOn[0] = true;
  SpaceObject* moving = MakeStill(100, 100, 13);
  moving->VX = 1;
  moving->VY = 0;
  // Gravity is skipped when the two speeds add up to zero, not only when both are zero. This rock
  // moves, yet 1 + -1 leaves it unpulled.
  SpaceObject* cancelling = MakeStill(500, 400, 13);
  cancelling->VX = 1;
  cancelling->VY = -1;
  UpdateObjects();
  EXPECT_GT(moving->VX, 1);
  EXPECT_GT(moving->VY, 0);
  EXPECT_EQ(cancelling->VX, 1);
  EXPECT_EQ(cancelling->VY, -1);
}

TEST_F(ObjectUpdateTest, AnEggKeepsItsTimerStaysInPlaceAndIsDrawnEveryFrame) {
  Game.GravityOn[0] = true;
  // Level 2 is high enough for a sleeping large rock to lay, so the count of one object below
  // really tests the egg's state.
  Game.Level[0] = 2;
  SpaceObject* egg = MakeStill(100, 100, 18, 5);
  egg->State = EggState;
  egg->Colour = 2;
  egg->LineStyle = 3;
  egg->HitPoints = 5;
  MakeShape(egg->Shape, 25, 1);
  for (int frame = 0; frame < 300; ++frame) {
    UpdateObjects();
    ASSERT_EQ(egg->Timer, 5);
  }
  EXPECT_EQ(egg->X, 100);
  EXPECT_EQ(egg->Y, 100);
  EXPECT_EQ(ObjectCount(0), 1);  // an egg lays nothing and never wakes
  EXPECT_GT(CountPixels(2), 30);
}

TEST_F(ObjectUpdateTest, AShotMovesAsManyTimesAsItsTimerAndThenGoesWithoutDrawing) {
  for (const int life : {0, 1, 4}) {
    SCOPED_TRACE("life " + std::to_string(life));
    ResetObjects();
    ClearDevice();
    SpaceObject* shot = MakeStill(200, 200, 6, life);
    shot->VX = 1;
    int updates = 0;
    // The bound of 10 updates turns a shot that is not removed into a failed count instead of an
    // endless loop.
    while (ObjectHead[0] != nullptr && updates < 10) {
      UpdateObjects();
      ++updates;
    }
    // A life of 0 takes one update, just like a life of 1, because the shot is removed only when
    // the walk reaches it.
    EXPECT_EQ(updates, std::max(life, 1));
    EXPECT_EQ(CountPixels(15), 0);  // erased again, and its debris has not shown yet
  }
}

TEST_F(ObjectUpdateTest, RemovingTheHeadLetsTheWalkGoOnWithTheNewHead) {
  // The shots at the head, in the middle and at the tail are removed on this frame.
  MakeStill(10, 10, 6, 0);
  // Shots and rocks alternate so that the head, a middle link and the tail all go in one walk.
  // Each rock must end exactly one pixel further: no move would mean it was skipped, two that it
  // was visited twice.
  SpaceObject* first = MakeStill(100, 100, 13);
  MakeStill(20, 20, 6, 0);
  SpaceObject* second = MakeStill(200, 200, 13);
  MakeStill(30, 30, 6, 0);
  first->VX = 1;
  second->VX = 1;
  UpdateObjects();
  EXPECT_EQ(ListOf(0), (std::vector<SpaceObject*>{first, second}));
  EXPECT_EQ(ObjectTail[0], second);
  EXPECT_EQ(first->X, 101);
  EXPECT_EQ(second->X, 201);
}

TEST_F(ObjectUpdateTest, SaucerPressureGrowsWhileAtMostOneObjectIsLeft) {
  struct Case {
    int Objects;
    bool Risiko;
    uint16_t Pressure;
  };
  for (const Case c : {Case{0, false, 2}, Case{1, false, 2}, Case{2, false, 0}, Case{1, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.Objects) + " objects");
    ResetObjects();
    Game.SaucerPressure[0] = 0;
    Game.RisikoLevel[0] = c.Risiko;
    // With objects still to come, the empty list would be given a new one and the case would no
    // longer have the number it names.
    Game.TrickleLeft[0] = 0;
    for (int i = 0; i < c.Objects; ++i) MakeStill(100 + 100 * i, 100, 13, 0);
    UpdateObjects();
    EXPECT_EQ(Game.SaucerPressure[0], c.Pressure);
  }
}

TEST_F(ObjectUpdateTest, ASaucerShowsItsColourAndTheWhiteOneFlashesGrey) {
  struct Case {
    int16_t State;
    int EvenColour;
    int OddColour;
  };
  Game.SaucerLevel[0] = -10000;  // practically never fires
  for (const Case c : {Case{7, 15, 7}, Case{3, 11, 11}}) {
    SCOPED_TRACE("state " + std::to_string(c.State));
    ResetObjects();
    // The timer goes down before the drawing, so a start at 101 shows the colour for 100 first.
    SpaceObject* saucer = MakeStill(300, 100, 8, 101);
    saucer->State = c.State;
    UpdateObjects();  // Timer 100
    EXPECT_EQ(DrawnColour(*saucer), c.EvenColour);
    UpdateObjects();  // Timer 99
    EXPECT_EQ(DrawnColour(*saucer), c.OddColour);
    UpdateObjects();
    EXPECT_EQ(DrawnColour(*saucer), c.EvenColour);
  }
}

TEST_F(ObjectUpdateTest, ASaucerSoundsItsSirenAndChangesCourseAndColourEverySixtyFourFrames) {
  Game.SaucerLevel[0] = -10000;
  // 129 puts the two updates on either side of the change: 128 is a multiple of 16 and 64 and does
  // nothing, while 127 is the first value that meets both conditions.
  SpaceObject* saucer = MakeStill(300, 100, 8, 129);
  saucer->State = 7;
  saucer->VX = 2;
  UpdateObjects();  // Timer 128
  EXPECT_EQ(saucer->State, 7);
  EXPECT_EQ(saucer->VY, 0);
  // Clearing the sound here proves that the siren comes from the second update and not from the
  // first.
  ResetSound();
  UpdateObjects();  // Timer 127: 127 mod 16 is 15 and 127 mod 64 is 63
  EXPECT_TRUE(SoundIs(SirenSound));
  EXPECT_EQ(saucer->State, 1);  // 1 follows 7
  EXPECT_NE(saucer->VY, 0);
  EXPECT_GE(saucer->VY, -3);
  EXPECT_LT(saucer->VY, 3);
  EXPECT_EQ(saucer->VX, 2);
}

TEST_F(ObjectUpdateTest, ASaucerWhoseTimeIsUpLeavesWithoutDebris) {
  // Timer 1 reaches 0 in this update. Unlike a rock taken out by RemoveObject, the saucer must
  // leave the first wreck slot empty.
  SpaceObject* saucer = MakeStill(300, 100, 8, 1);
  saucer->State = 4;
  UpdateObjects();
  EXPECT_EQ(ObjectHead[0], nullptr);
  EXPECT_EQ(Wrecks[0].Size, 0);
}

TEST_F(ObjectUpdateTest, AtTheStrongestSaucerLevelOneFrameInFiveFiresAShotOfThirtyFiveFrames) {
  Game.SaucerLevel[0] = 55;
  SpaceObject* saucer = MakeStill(100, 100, 8, 255);
  saucer->State = 2;
  int shots = 0;
  const int frames = 2000;
  for (int frame = 0; frame < frames; ++frame) {
    // Holding the timer at 200 keeps the saucer alive, and the 199 it drops to avoids the change
    // of course: 199 mod 64 is 7, not 63. Holding the position makes every frame start alike.
    saucer->Timer = 200;
    saucer->X = 100;
    saucer->Y = 100;
    UpdateObjects();
    // New objects join at the tail, so a tail other than the saucer means it has fired. The shots
    // are removed at once to make the saucer the tail again for the next frame.
    if (ObjectTail[0] != saucer) {
      ++shots;
      // Made with Timer 35 and already moved once in the same walk.
      EXPECT_EQ(ObjectTail[0]->Timer, 34);
      EXPECT_EQ(ObjectTail[0]->Size, 6);
      while (ObjectTail[0] != saucer) RemoveObject(*ObjectTail[0]);
    }
  }
  // 400 shots are expected, and the tolerance of 80 is more than four times the usual random
  // spread of about 18.
  EXPECT_NEAR(shots, frames / 5, frames / 25);
}

// The first shot a saucer fires at the given brake, from a fixed start.
SpaceObject FirstSaucerShot(uint8_t brake) {
  ResetObjects();
  Game.BrakeFactor = brake;
  Game.SaucerLevel[0] = 20;
  // The same seed before every run makes the brake the only difference between the shots. It is
  // set before CreateObject so that any random numbers drawn there repeat as well.
  Randomize(2024);
  CreateObject(100, 100, 8, 0, 200);
  SpaceObject* saucer = NewestObject;
  saucer->State = 2;
  saucer->VX = 0;
  saucer->VY = 0;
  for (int frame = 0; frame < 500 && ObjectTail[0] == saucer; ++frame) {
    saucer->Timer = 200;
    UpdateObjects();
  }
  // The shot is returned as a copy because the next call resets the objects. If nothing was fired
  // in 500 frames, a blank object comes back.
  return ObjectTail[0] != saucer ? *ObjectTail[0] : SpaceObject{};
}

TEST_F(ObjectUpdateTest, SaucerShotsUseTheDivisorOneAtBrakeEightAsAtBrakeOne) {
  const SpaceObject atOne = FirstSaucerShot(1);
  const SpaceObject atEight = FirstSaucerShot(8);
  const SpaceObject atTwo = FirstSaucerShot(2);
  // Two blank objects would compare equal, so the size first proves that a shot was fired. The
  // shot at brake 2 then has to differ, or the equality would say nothing about the brake.
  ASSERT_EQ(atOne.Size, 6);
  EXPECT_EQ(atEight.VX, atOne.VX);
  EXPECT_EQ(atEight.VY, atOne.VY);
  EXPECT_NE(atTwo.VX, atOne.VX);
}

TEST_F(ObjectUpdateTest, AChasingSmallRockHomesInAndFlashesYellow) {
  Game.Level[0] = 13;
  SpaceObject* rock = MakeStill(100, 240, 8, 180);
  UpdateObjects();  // Timer 179, odd
  // The division is between integers: 13 / 12 is 1, which gives a speed of 4 at brake 1.
  EXPECT_EQ(rock->VX, (13 / 12 + 3) / 1.0);
  EXPECT_EQ(rock->VY, 0);
  EXPECT_EQ(DrawnColour(*rock), 14);
  UpdateObjects();
  EXPECT_EQ(DrawnColour(*rock), 13);
}

TEST_F(ObjectUpdateTest, ChasingStartsOnlyOnOddLevelsAboveEight) {
  struct Case {
    int16_t Level;
    bool Chases;
  };
  // Level 10 fails only by being even and level 7 only by being too low, so each condition is
  // tested alone.
  for (const Case c : {Case{9, true}, Case{10, false}, Case{7, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.Level));
    ResetObjects();
    Game.Level[0] = c.Level;
    Game.LevelClock = 65535;  // a chance of about 1 in 8 a frame
    SpaceObject* rock = MakeStill(100, 100, 8);
    bool chased = false;
    // At about 1 in 8 a frame, 200 frames without a chase are practically impossible on level 9.
    // The loop stops on the starting frame, so the timer still holds its full 180.
    for (int frame = 0; frame < 200 && !chased; ++frame) {
      UpdateObjects();
      chased = rock->Timer > 0;
    }
    EXPECT_EQ(chased, c.Chases);
    if (chased) {
      EXPECT_EQ(rock->Timer, 180);
      EXPECT_TRUE(SoundIs(HomingSound));
    }
  }
}

TEST_F(ObjectUpdateTest, ASmallSwellingStartedAtTwoHundredFiftyFiveEndsAtSizeFiveBeforeItBursts) {
  Game.Level[0] = 6;
  SpaceObject* object = MakeStill(300, 300, 10, 255);
  object->State = 127;
  object->Colour = 14;
  object->HitPoints = 7;
  int largest = 10;
  int sizeBeforeBurst = 0;
  // Size 8 is taken as the sign of the burst, so the swelling itself must not pass through 8 on
  // its way from 45 down to 5.
  while (object->Size != 8) {
    // Read before the update, this still holds the last swelling size once the burst has replaced
    // it with 8.
    sizeBeforeBurst = object->Size;
    UpdateObjects();
    largest = std::max<int>(largest, object->Size);
  }
  EXPECT_EQ(sizeBeforeBurst, 5);
  EXPECT_EQ(largest, 45);
  EXPECT_EQ(object->HitPoints, 0);
  EXPECT_EQ(object->Colour, 13);
  // 6 / 2 is 3. The shots may already have become debris in the walk that made them, hence
  // ShotsMade instead of a count of the list.
  EXPECT_EQ(ShotsMade(), 3);  // Level div 2
  // The burst object is gone on the next frame, leaving no debris.
  UpdateObjects();
  const auto list = ListOf(0);
  EXPECT_EQ(std::count(list.begin(), list.end(), object), 0);
  EXPECT_EQ(CountOfSize(0, 8), 0);
  for (const SpaceObject& wreck : Wrecks) EXPECT_NE(wreck.Size, 8);
}

TEST_F(ObjectUpdateTest, ALargeSwellingTurnsBurstsAndSwellsAgain) {
  Game.Level[0] = 14;
  SpaceObject* object = MakeStill(300, 300, 8, 0);
  object->State = 200;  // a large pulsating object that has just burst
  UpdateObjects();
  EXPECT_EQ(object->Size, 10);
  EXPECT_EQ(object->Timer, 200);
  EXPECT_EQ(object->State, -100);
  EXPECT_EQ(object->Colour, 15);
  EXPECT_EQ(object->HitPoints, 10);
  EXPECT_TRUE(SoundIs(PulseSound));
  int largest = 10;
  // A negative State marks the first swelling. Its timer falls from 200 to 1 in 199 updates, so
  // 300 frames are enough, and the loop ends on the update that turns State to 200 and restarts
  // the timer.
  for (int frame = 0; frame < 300 && object->State < 0; ++frame) {
    UpdateObjects();
    largest = std::max<int>(largest, object->Size);
  }
  EXPECT_EQ(largest, 70);
  EXPECT_EQ(object->State, 200);  // turned on reaching Timer 1
  EXPECT_EQ(object->Timer, 200);
  // The second swelling runs down to Timer 1 without bursting, and only the update after that
  // bursts.
  ASSERT_TRUE(UpdateUntilTimer(*object, 1));
  EXPECT_EQ(object->Size, 10);
  UpdateObjects();  // the burst
  EXPECT_EQ(object->Size, 8);
  EXPECT_EQ(ShotsMade(), 7);  // Level div 2
  UpdateObjects();            // and it swells again
  EXPECT_EQ(object->Size, 10);
  EXPECT_EQ(object->State, -100);
}

TEST_F(ObjectUpdateTest, MediumRocksTurnBlueOrJitter) {
  SpaceObject* blue = MakeStill(100, 100, 13, 50);
  // Starting one higher than the blue rock puts this timer on an even value first. A jittering
  // rock is white on odd timers only, so 50 shows 11 and 49 shows 15.
  SpaceObject* jittery = MakeStill(400, 300, 13, 51);
  jittery->State = 1;
  UpdateObjects();  // Timers 49 and 50
  EXPECT_EQ(DrawnColour(*blue), 1);
  EXPECT_EQ(DrawnColour(*jittery), 11);
  UpdateObjects();  // 48 and 49
  EXPECT_EQ(DrawnColour(*jittery), 15);
  const Real vx = jittery->VX;
  ASSERT_TRUE(UpdateUntilTimer(*jittery, 47));  // 47 mod 16 is 15: a new speed and shape
  EXPECT_NE(jittery->VX, vx);
  ASSERT_TRUE(UpdateUntilTimer(*blue, 0));
  UpdateObjects();
  EXPECT_EQ(DrawnColour(*blue), 11);
}

TEST_F(ObjectUpdateTest, JitteringStartsOnlyOnEvenLevelsAboveEight) {
  struct Case {
    int16_t Level;
    bool Jitters;
  };
  // Level 8 is even but not above eight, and level 11 is high enough but odd.
  for (const Case c : {Case{10, true}, Case{8, false}, Case{11, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.Level));
    ResetObjects();
    Game.Level[0] = c.Level;
    SpaceObject* rock = MakeStill(100, 100, 13);
    bool started = false;
    // Jittering starts rarely, so this allows far more frames than the chase test. The loop ends
    // on the starting frame, before the timer has dropped from 500.
    for (int frame = 0; frame < 20000 && !started; ++frame) {
      UpdateObjects();
      started = rock->State == 1;
      rock->X = 100;
    }
    EXPECT_EQ(started, c.Jitters);
    if (started) {
      EXPECT_EQ(rock->Timer, 500);
    }
  }
}

// Large rocks: the shots an awake rock fires from its open mouth during one whole phase.
struct MouthCase {
  int16_t Level;
  int Shots;
};

TEST_F(ObjectUpdateTest, AnOpenMouthFiresOnceForEachOfThirteenSevenAndOneBelowTheLevel) {
  // Each pair sits on the two sides of a threshold: 14 exceeds 13, 7 and 1 for three shots, 13
  // exceeds only 7 and 1, and 1 exceeds none.
  for (const MouthCase c : {MouthCase{14, 3}, MouthCase{13, 2}, MouthCase{8, 2}, MouthCase{7, 1},
                            MouthCase{2, 1}, MouthCase{1, 0}}) {
    SCOPED_TRACE("level " + std::to_string(c.Level));
    ResetObjects();
    Game.Level[0] = c.Level;
    // 161 is the value a waking rock is given, so this runs one whole phase. The shots are counted
    // when it ends and so have to outlive it.
    SpaceObject* rock = MakeStill(100, 100, 18, 161);
    ASSERT_TRUE(UpdateUntilTimer(*rock, 0));
    EXPECT_EQ(CountOfSize(0, 6), c.Shots);
  }
}

TEST_F(ObjectUpdateTest, AnAwakeRockShowsItsFaceAndWipesItWhenItFallsAsleep) {
  Game.Level[0] = 1;  // no shots from the mouth
  // The rock has no speed, so its face stays at fixed pixels around (300, 200).
  SpaceObject* rock = MakeStill(300, 200, 18, 161);
  UpdateObjects();                                   // Timer 160: smiling
  EXPECT_EQ(Screen().At(300 - 5 + 2, 200 - 2), 10);  // the right edge of the left eye
  EXPECT_EQ(Screen().At(300 + 5 - 2, 200 - 2), 10);
  ASSERT_TRUE(UpdateUntilTimer(*rock, 10));  // the open mouth is white
  EXPECT_EQ(Screen().At(300, 200 + 12 + 4), 15);
  EXPECT_EQ(DrawnColour(*rock), 10);
  ASSERT_TRUE(UpdateUntilTimer(*rock, 0));
  // The count covers the whole screen, so nothing else white may be drawn in this test.
  EXPECT_EQ(CountPixels(15), 0);
  EXPECT_EQ(Screen().At(300 - 5 + 2, 200 - 2), 0);
}

TEST_F(ObjectUpdateTest, AnAsleepLargeRockLaysEggsWhileFewerThanElevenWereLaid) {
  struct Case {
    const char* Name;
    int16_t Level;
    uint8_t Eggs;
    bool Demo;
    bool Lays;
  };
  const Case cases[] = {{"level 2", 2, 0, false, true},
                        {"level 1", 1, 0, false, false},
                        {"eleven laid", 5, 11, false, false},
                        {"title animation", 5, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetObjects();
    Game.Level[0] = c.Level;
    Game.EggCount[0] = c.Eggs;
    Game.TitleDemo = c.Demo;
    Game.LevelClock = 65535;
    SpaceObject* rock = MakeStill(300, 200, 18);
    // The parent moves so that the egg's zero speeds below cannot have been copied from it.
    rock->VX = 1;
    for (int frame = 0; frame < 200 && ObjectCount(0) == 1; ++frame) {
      UpdateObjects();
      // A rock that woke would stop laying for its whole phase, so any waking is undone each
      // frame.
      rock->Timer = 0;  // kept asleep
    }
    // This has to stop the test on a failure: without an egg, the tail is the rock itself and the
    // checks below would read the wrong object.
    ASSERT_EQ(ObjectCount(0), c.Lays ? 2 : 1);
    if (!c.Lays) continue;
    const SpaceObject* egg = ObjectTail[0];
    EXPECT_EQ(egg->State, EggState);
    EXPECT_EQ(egg->Timer, 5);
    EXPECT_EQ(egg->Colour, 2);
    EXPECT_EQ(egg->HitPoints, 5);
    EXPECT_EQ(egg->LineStyle, 3);
    EXPECT_EQ(egg->VX, 0);
    EXPECT_EQ(egg->VY, 0);
    EXPECT_EQ(egg->Size, 18);
    EXPECT_EQ(Game.EggCount[0], c.Eggs + 1);
    EXPECT_GE(egg->Shape[0].Y, 22);  // the larger egg outline
  }
}

TEST_F(ObjectUpdateTest, AnAsleepRockWakesNowAndThen) {
  Game.Level[0] = 1;
  SpaceObject* rock = MakeStill(300, 200, 18);
  int frame = 0;
  while (rock->Timer == 0 && frame < 20000) {
    UpdateObjects();
    ++frame;
  }
  EXPECT_EQ(rock->Timer, 161);
  // Waking must be rare as well as possible, so a rock that wakes within 20 frames also fails.
  EXPECT_GT(frame, 20);
}

TEST_F(ObjectUpdateTest, InARisikoLevelRocksShowNoBehaviourAndChaseAShip) {
  Game.RisikoLevel[0] = true;
  // Level 18 is even and above eight, so without the Risiko flag a medium rock could jitter and a
  // large one lay eggs.
  Game.Level[0] = 18;
  struct Case {
    int Size;
    Real Speed;
  };
  for (const Case c :
       {Case{8, 32 * 0.05 * 65535 / 65536 + 0.8}, Case{13, 27 * 0.05 * 65535 / 65536 + 0.8},
        Case{18, 22 * 0.05 * 65535 / 65536 + 0.8}}) {
    SCOPED_TRACE("size " + std::to_string(c.Size));
    ResetObjects();
    SpaceObject* rock = MakeStill(100, 240, c.Size);
    UpdateObjects();
    EXPECT_DOUBLE_EQ(rock->VX, c.Speed);
    EXPECT_EQ(rock->VY, 0);
    EXPECT_EQ(rock->X, 100);  // the new speed counts from the next frame
    EXPECT_EQ(rock->Timer, 0);
  }
  // Over many frames no rock turns blue, jitters, wakes or lays an egg.
  ResetObjects();
  // The highest clock value gives the random behaviours their best chance, which makes their
  // absence over 3000 frames meaningful.
  Game.LevelClock = 65535;
  SpaceObject* medium = MakeStill(100, 100, 13);
  SpaceObject* large = MakeStill(500, 400, 18);
  for (int frame = 0; frame < 3000; ++frame) {
    UpdateObjects();
    ASSERT_EQ(medium->Timer, 0);
    ASSERT_EQ(medium->State, 0);
    ASSERT_EQ(large->Timer, 0);
  }
  EXPECT_EQ(ObjectCount(0), 2);
  // A fading rock starts slowly; the brake divides the speed.
  ResetObjects();
  Game.BrakeFactor = 2;
  SpaceObject* fading = MakeStill(100, 240, 8);
  fading->LineStyle = 4;
  fading->LinePattern = 0;
  UpdateObjects();
  // The pattern is read back because the update may just have filled its first bit. With an empty
  // pattern the speed is 0.8 / 2 = 0.4, against about 1.2 for a solid rock at this brake.
  EXPECT_NEAR(fading->VX, (fading->LinePattern * 0.05 / 65536 * 32 + 0.8) / 2, 1e-12);
  EXPECT_LT(fading->VX, 0.5);
}

TEST_F(ObjectUpdateTest, AFadingObjectFillsItsPatternOnEveryEighthTickAndTurnsBright) {
  SpaceObject* rock = MakeStill(300, 200, 8);
  rock->Colour = 5;
  rock->LineStyle = 4;
  rock->LinePattern = 0;
  std::vector<uint16_t> patterns;
  for (int step = 0; step < 6; ++step) {
    ASSERT_TRUE(WaitForTickPhase(8, 7));
    UpdateObjects();
    patterns.push_back(rock->LinePattern);
    NextTick();
    UpdateObjects();  // not on such a tick: unchanged
    EXPECT_EQ(rock->LinePattern, patterns.back());
    EXPECT_EQ(rock->Colour, rock->LinePattern > 32 ? 13 : 5);
  }
  // Each value is twice the one before plus 2, so bits fill in from the low end while the lowest
  // stays clear. The colour turns at the fifth step, where 62 first exceeds 32.
  EXPECT_EQ(patterns, (std::vector<uint16_t>{2, 6, 14, 30, 62, 126}));
  // This is the full pattern: doubling it and adding 2 gives 65534 again in 16 bits, so the fading
  // has to stop here.
  rock->LinePattern = 65534;
  ASSERT_TRUE(WaitForTickPhase(8, 7));
  UpdateObjects();
  EXPECT_EQ(rock->LinePattern, 65534);
}

struct DebrisCase {
  const char* Name;
  int Size;
  uint8_t Colour;
  std::vector<int> Sizes;
};

TEST_F(ObjectUpdateTest, DebrisGrowsThroughTheSizesOfItsKind) {
  // The growth per step ends with 4 for every kind. A small rock grows from 8 by 1, 2, 3 and 4, a
  // medium one from 13 by 1, 0, 1, 2, 3 and 4, and a shot from 6 by 3 and 4.
  const std::vector<DebrisCase> cases = {
      {"small rock", 8, 13, {9, 11, 14, 18}},
      {"medium rock", 13, 11, {14, 14, 15, 17, 20, 24}},
      {"large rock", 18, 10, {20, 21, 21, 22, 24, 27, 31}},
      {"shot of an object", 6, 15, {9, 13}},
  };
  for (const DebrisCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetObjects();
    MakeStill(500, 400, 13);  // keeps the list from being empty
    SpaceObject* object = MakeStill(200, 200, c.Size);
    object->Colour = c.Colour;
    RemoveObject(*object);
    EXPECT_EQ(DebrisSizes(1), c.Sizes);
  }
  ResetObjects();
  MakeStill(500, 400, 13);
  Ships[0].X = 200;
  Ships[0].Y = 200;
  WreckShip(0);
  std::vector<int> shipSizes;
  // A ship's wreck grows by a steady 1 instead, through 19 sizes.
  for (int size = 6; size <= 24; ++size) shipSizes.push_back(size);
  EXPECT_EQ(DebrisSizes(1), shipSizes);
}

TEST_F(ObjectUpdateTest, DebrisStepsOnlyOnOddTicksDarkensAtTheEndAndIsWipedAway) {
  MakeStill(500, 400, 13);
  SpaceObject* rock = MakeStill(200, 200, 8);
  RemoveObject(*rock);
  // RemoveObject has already moved the rock to the wrecks, and clearing the screen now leaves
  // debris as the only thing that can light pixels near it.
  ClearDevice();
  ASSERT_TRUE(WaitForTickPhase(2, 0));
  UpdateObjects();
  EXPECT_EQ(Wrecks[0].Timer, 5);
  NextTick();
  UpdateObjects();
  EXPECT_EQ(Wrecks[0].Timer, 4);
  // The square around (200, 200) leaves out the other rock at (500, 400), whose outline stays lit
  // throughout.
  auto near = [] {
    int lit = 0;
    for (int y = 150; y < 250; ++y) {
      for (int x = 150; x < 250; ++x) lit += Screen().At(x, y) != 0 ? 1 : 0;
    }
    return lit;
  };
  EXPECT_GT(near(), 0);
  ASSERT_TRUE(WaitForTickPhase(2, 1));
  UpdateObjects();  // Timer 3
  ASSERT_TRUE(WaitForTickPhase(2, 1));
  UpdateObjects();  // Timer 2: the last two steps are dark
  EXPECT_EQ(Wrecks[0].Colour, 5);
  ASSERT_TRUE(WaitForTickPhase(2, 1));
  UpdateObjects();  // Timer 1
  ASSERT_TRUE(WaitForTickPhase(2, 1));
  UpdateObjects();  // Timer 0: emptied without being drawn again
  EXPECT_EQ(Wrecks[0].Size, 0);
  EXPECT_EQ(near(), 0);
}

TEST_F(ObjectUpdateTest, TheEndOfTheShipsDebrisEndsTheTurnInTheSameCall) {
  // The rock keeps the level from counting as cleared. With no energy and no shots in flight, the
  // wreck alone holds the turn open.
  MakeStill(500, 400, 13);
  Ships[0].Energy = 0;
  Ships[0].ShotsInFlight = 0;
  WreckShip(0);
  ASSERT_EQ(ShipWreckSlot, 1);
  while (ShipWreckSlot != 0) {
    // The turn must still run before every update, including the one that empties the slot, so the
    // wreck's end and the turn's end have to fall in the same call.
    ASSERT_TRUE(Game.TurnRunning);
    UpdateObjects();
    NextTick();
  }
  EXPECT_FALSE(Game.TurnRunning);
}

struct EndCase {
  const char* Name;
  uint8_t Mode;
  bool Objects;
  int16_t TrickleLeft;
  uint8_t Energy0;
  int16_t Shots0;
  uint8_t Energy1;
  uint8_t WreckSlot;
  bool Ends;
};

TEST_F(ObjectUpdateTest, TheTurnEndsWhenTheLevelIsClearedOrTheShipsInPlayAreGone) {
  // Modes 0 and 1 look only at the current player's ship, modes 2 and 3 at both. The first row
  // keeps a ship with energy, so the empty level alone has to end that turn.
  const EndCase cases[] = {
      {"cleared", 0, false, 0, 14, 0, 0, 0, true},
      {"wave still coming", 0, false, 3, 14, 0, 0, 0, false},
      {"ship flies", 0, true, 0, 14, 0, 0, 0, false},
      {"ship lost", 0, true, 0, 0, 0, 0, 0, true},
      {"its shot still flies", 0, true, 0, 0, 1, 0, 0, false},
      {"its wreck still shows", 0, true, 0, 0, 0, 0, 2, false},
      {"taking turns, the other ship does not count", 1, true, 0, 0, 0, 14, 0, true},
      {"both fly, one left", 2, true, 0, 0, 0, 14, 0, false},
      {"duel, both lost", 3, true, 0, 0, 0, 0, 0, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetObjects();
    Stored.GameMode = c.Mode;
    // An earlier case may have ended the turn, so the flag is set again each time.
    Game.TurnRunning = true;
    Game.TrickleLeft[0] = c.TrickleLeft;
    Game.TrickleTotal[0] = 12;
    // The latest possible due time keeps the clock from adding objects, so a new one can come only
    // because the list is empty.
    Game.TrickleDue = 0xFFFFFFFF;
    if (c.Objects) MakeStill(500, 400, 13);
    Ships[0].Energy = c.Energy0;
    Ships[0].ShotsInFlight = c.Shots0;
    Ships[1].Energy = c.Energy1;
    ShipWreckSlot = c.WreckSlot;
    UpdateObjects();
    EXPECT_EQ(Game.TurnRunning, !c.Ends);
  }
}

TEST_F(ObjectUpdateTest, AnEmptyTrickleLevelBringsItsNextObjectAtOnce) {
  Game.TrickleTotal[0] = 12;
  Game.TrickleLeft[0] = 5;
  Game.TrickleDue = 0xFFFFFFFF;
  // The supply has to come before the check for a cleared level, or the empty list would end the
  // turn with five objects still to come.
  UpdateObjects();
  EXPECT_TRUE(Game.TurnRunning);
  EXPECT_EQ(ObjectCount(0), 1);
  EXPECT_EQ(Game.TrickleLeft[0], 4);
}

TEST_F(ObjectUpdateTest, OnlyTheCurrentPlayersObjectsAreUpdated) {
  Stored.GameMode = 1;
  Game.CurrentPlayer = 1;
  Ships[1].Energy = 14;
  // MakeStill puts its object in the current player's list, here that of player 1. Despite the
  // variable's name, this is the rock that moves.
  SpaceObject* waiting = MakeStill(100, 100, 13);
  waiting->VX = 1;
  // The fourth argument puts this object in the list of player 0, which must stand still while
  // player 1 has the turn.
  CreateObject(0, 0, 8, 0, 0);
  SpaceObject* other = NewestObject;
  other->X = 50;
  other->VX = 1;
  UpdateObjects();
  EXPECT_EQ(waiting->X, 101);
  EXPECT_EQ(other->X, 50);
}

}  // namespace
}  // namespace korvanex::testing
