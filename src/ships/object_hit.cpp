// What a hit on an object is worth: points, split pieces, bonus objects and the floating number.
#include <cstdlib>

#include "gameplay/game_state.h"
#include "objects/object_random.h"
#include "objects/rock_face.h"
#include "objects/shapes.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "screens/status_line.h"
#include "ships/hits.h"
#include "sound/sound.h"

namespace korvanex {
namespace {

constexpr int16_t ShipIconValue = -1;
constexpr int16_t BombIconValue = 1;
constexpr int16_t FloatingLife = 60;

// The brake divisor; never 0, whatever state a caller left behind.
int Brake() {
  return Game.BrakeFactor > 0 ? Game.BrakeFactor : 1;
}

void AddScore(int p, int points) {
  Game.Score[p] = static_cast<uint16_t>(Game.Score[p] + points);
}

void ShowFloatingNumber() {
  FloatingNumber.Life = FloatingLife;
  DrawFloatingNumber(FloatingNumber.Colour);
  StartSound(BonusHitSound, 1, 1);
}

// A random draw of Random(range): below 4 an extra ship, up to bombLimit a smart bomb; false when
// the draw gave neither (the caller then shows points).
bool DrawExtraShipOrBomb(int p, int range, int bombLimit) {
  const int r = RandomBelow(range);
  if (r <= 3) {
    FloatingNumber.Value = ShipIconValue;
    DrawStatus(true, p);
    FloatingNumber.Colour = 12;
    return true;
  }
  if (r <= bombLimit) {
    FloatingNumber.Value = BombIconValue;
    Game.BombReady[p] = true;
    FloatingNumber.Colour = 12;
    return true;
  }
  return false;
}

// The last hit on an egg or a pulsating object.
void DestroyMultiHitObject(int p, SpaceObject& object) {
  AddScore(p, object.Timer);
  const int c = Game.CurrentPlayer;
  if (object.State == EggState) {
    Game.EggCount[c] = static_cast<uint8_t>(Game.EggCount[c] - 1);
    return;
  }
  FloatingNumber.X = static_cast<int16_t>(Round(object.X - 10));
  FloatingNumber.Y = static_cast<int16_t>(Round(object.Y));
  if (object.Colour == 4) {
    FloatingNumber.Value = static_cast<int16_t>((object.Timer | 4) / Brake());
    FloatingNumber.Colour = 14;
  } else if (!DrawExtraShipOrBomb(p, 25, 8)) {
    FloatingNumber.Colour = 15;
    FloatingNumber.Value = static_cast<int16_t>((2 * object.Timer | 4) / Brake());
  }
  // Only the object's Timer counts; the number shown is a reward display of its own.
  ShowFloatingNumber();
}

// A saucer is worth a bonus that grows with the saucer level and the level number.
void ScoreSaucer(int p, const SpaceObject& object) {
  const int c = Game.CurrentPlayer;
  const int saucerLevel = Game.SaucerLevel[c];
  const int halfLevel = Game.Level[c] / 2;
  FloatingNumber.Colour = static_cast<int16_t>(object.State + 8);
  FloatingNumber.X = static_cast<int16_t>(Round(object.X - 10));
  FloatingNumber.Y = static_cast<int16_t>(Round(object.Y - 18));
  if (object.State == 7) {
    if (!DrawExtraShipOrBomb(p, 100 - saucerLevel, 20)) {
      const int16_t product = static_cast<int16_t>((saucerLevel + 7 + halfLevel) * 10);
      FloatingNumber.Value = static_cast<int16_t>(product / Brake());
      AddScore(p, FloatingNumber.Value);
    }
  } else {
    // The saucer level is shifted as an unsigned 16-bit word: a negative level gives a large
    // number, and the product wraps as a signed 16-bit value.
    const int shifted = static_cast<uint16_t>(saucerLevel) >> 1;
    const int16_t product = static_cast<int16_t>((shifted + object.State + halfLevel) * 10);
    FloatingNumber.Value = static_cast<int16_t>(product / Brake());
    AddScore(p, FloatingNumber.Value);
  }
  ShowFloatingNumber();
}

// An object destroyed by its first hit: points by size, faces erased, saucer bonus, split pieces.
void DestroyOrdinaryObject(int p, SpaceObject& object) {
  const int m = object.Timer > 0 ? 3 : 1;
  const int sizePoints = m * std::abs(19 - object.Size);
  AddScore(p, sizePoints);
  // Whatever the object, the places of a large rock's eyes are wiped.
  const int rx = Round(object.X);
  const int ry = Round(object.Y);
  SetColor(0);
  DrawEyes(rx, ry);
  if (object.Size == 18) {
    if (object.Timer >= 1 && object.Timer <= 70) {
      DrawOpenMouth(rx, ry);
    } else if (object.Timer >= 71 && object.Timer <= 161) {
      DrawSmile(rx, ry);
      Game.BombReady[p] = true;  // a smiling large rock gives a smart bomb
    }
  } else if (object.Size == 8 && object.State > 0) {
    ScoreSaucer(p, object);
    AddScore(p, -sizePoints);  // a saucer is worth only its bonus
  }
  SplitRock(object);  // only large and medium rocks split
}

}  // namespace

void ObjectHit(int p, SpaceObject& object) {
  Game.HitCount[p] = static_cast<int16_t>(Game.HitCount[p] + 1);
  StartSound(HitSound(object.Size), 1, 1);
  if (FloatingNumber.Value != 0) DrawFloatingNumber(0);

  if (object.HitPoints > 0) {
    object.HitPoints = static_cast<uint8_t>(object.HitPoints - 1);
    if (object.HitPoints == 1) object.Colour = object.Colour == 15 ? 6 : 4;
    if (object.HitPoints > 0) return;  // it takes more hits; the status line stays
    DestroyMultiHitObject(p, object);
  } else {
    DestroyOrdinaryObject(p, object);
  }
  DrawStatus(false, p);
  RemoveObject(object);
}

}  // namespace korvanex
