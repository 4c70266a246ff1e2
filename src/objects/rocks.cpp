// Behaviours of medium and large rocks: blue and jittering phases, faces, firing mouths and eggs.
#include "gameplay/game_state.h"
#include "objects/motion.h"
#include "objects/object_behaviours.h"
#include "objects/object_random.h"
#include "objects/rock_face.h"
#include "objects/shapes.h"
#include "pc/graphics.h"
#include "sound/sound.h"

namespace korvanex {

namespace {

// Timer drives both kinds of rock: UpdateObject lowers it by one before calling in here, its value
// picks the phase, and at 0 a random draw may start a new one. The outline is drawn after the
// behaviour returns, in the colour set last. EraseFace has to pick the mouth DrawAwakeFace drew a
// frame earlier, so their limits belong together.
constexpr int16_t AwakeTimer = 161;
constexpr int16_t FirstSmileTimer = 71;  // 71..161 smile
constexpr int16_t FirstFrownTimer = 14;  // 14..70 frown, 1..13 open mouth
constexpr uint8_t MostEggs = 11;

void FireFromMouth(int rx, int ry, int player, int level) {
  CreateObject(rx, ry + 5, 6, player, 90);
  SpaceObject* shot = NewestObject;
  if (shot == nullptr) return;
  // Aiming at speed 1 gives a direction to scale: at level 14 and brake 2 the factor is (14 / 7 +
  // 5) / 2 = 3.5.
  AimAtShip(*shot, 1.0);
  const Real speed = (level / 7 + 5) / static_cast<Real>(Game.BrakeFactor);
  shot->VX *= speed;
  shot->VY *= speed;
}

void DrawAwakeFace(SpaceObject& rock, int player, int level) {
  const int rx = Round(rock.X);
  const int ry = Round(rock.Y);
  DrawEyes(rx, ry);
  if (rock.Timer >= FirstSmileTimer && rock.Timer <= AwakeTimer) {
    DrawSmile(rx, ry);
  } else if (rock.Timer >= FirstFrownTimer && rock.Timer < FirstSmileTimer) {
    DrawFrown(rx, ry);
  } else {
    SetColor(15);
    DrawOpenMouth(rx, ry);
    // Timer values 13, 7 and 1 qualify, if the level is higher: level 10 fires at 7 and 1.
    if (rock.Timer % 6 == 1 && level > rock.Timer) FireFromMouth(rx, ry, player, level);
    SetColor(10);
  }
}

void LayEgg(const SpaceObject& rock, int player) {
  CreateObject(Round(rock.X), Round(rock.Y), 18, player, 5);
  if (SpaceObject* egg = NewestObject) {
    MakeShape(egg->Shape, 25, 1);
    egg->Colour = 2;
    egg->HitPoints = 5;
    egg->LineStyle = 3;
    // With both speeds 0 the egg also escapes gravity, which UpdateObject skips when VX + VY is 0.
    egg->VX = 0;
    egg->VY = 0;
    egg->State = EggState;
  }
  Game.EggCount[player] += 1;
}

}  // namespace

void EraseFace(const SpaceObject& rock) {
  const int rx = Round(rock.X);
  const int ry = Round(rock.Y);
  SetColor(0);
  DrawEyes(rx, ry);
  // Timer has already dropped by one since the face was drawn: a smile drawn at 71 is erased at
  // 70, a frown drawn at 70 at 69.
  if (rock.Timer > 69) {
    DrawSmile(rx, ry);
  } else {
    DrawOpenMouth(rx, ry);
  }
}

void MediumRockBehaviour(SpaceObject& rock) {
  const int player = Game.CurrentPlayer & 1;
  if (Game.RisikoLevel[player]) return;
  const int level = Game.Level[player];
  // True for levels 2, 3, 6, 7, 10 and so on; the draw can also restart a running phase.
  if ((level & 2) != 0 && RandomBelow(10000) < 20) rock.Timer = 160;
  if (level > 8 && level % 2 == 0 && rock.Timer == 0 && RandomBelow(10000) < 10) {
    rock.Timer = 500;
    rock.State = 1;
    StartSound(JitterSound, 1, 2);
  }
  if (rock.Timer <= 0) return;
  if (rock.State == 0) {
    SetColor(1);  // dark blue for the whole phase
    return;
  }
  if (rock.Timer % 2 == 1) SetColor(15);
  if (rock.Timer % 16 == 15) {
    RandomSpeed(rock);
    MakeShape(rock.Shape, 13, 1);
  }
}

void LargeRockBehaviour(SpaceObject& rock) {
  const int player = Game.CurrentPlayer & 1;
  if (Game.RisikoLevel[player]) return;
  const int level = Game.Level[player];
  if (rock.State == EggState) {
    rock.Timer += 1;  // an egg's timer never runs down
    return;
  }
  if (rock.Timer > 0) {
    DrawAwakeFace(rock, player, level);
    return;
  }
  // The chance grows with the level clock: at 4000, draws from 0 to 1000 out of 65500 lay an egg.
  if (level > 1 && Game.EggCount[player] < MostEggs && RandomBelow(65500) <= Game.LevelClock / 4 &&
      !Game.TitleDemo) {
    LayEgg(rock, player);
  } else if (RandomBelow(10000) < 10) {
    rock.Timer = AwakeTimer;  // the face shows from the next frame on
  }
}

}  // namespace korvanex
