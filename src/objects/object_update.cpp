// The per-frame object update: each object erased, moved, animated, redrawn; debris; turn end.
#include "objects/object_update.h"

#include "gameplay/game_state.h"
#include "objects/motion.h"
#include "objects/object_behaviours.h"
#include "objects/shapes.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "ships/ship.h"

namespace korvanex {

namespace {

constexpr uint16_t FullPattern = 65535;
constexpr int UserLineStyle = 4;

// A fading object's pattern fills from its low bits, one step on every eighth tick, and the dark
// colour turns bright once enough of it is filled.
void FadeIn(SpaceObject& object, uint32_t tick) {
  if (object.LinePattern < FullPattern && tick % 8 == 7) {
    object.LinePattern = static_cast<uint16_t>((object.LinePattern + 1) * 2);
  }
  SetLineStyle(UserLineStyle, static_cast<uint16_t>(object.LinePattern | 256), 1);
  if (object.LinePattern > 32 && object.Colour < 7) object.Colour += 8;
}

BehaviourOutcome RunBehaviour(SpaceObject& object) {
  switch (object.Size) {
    case 8:
      return SmallObjectBehaviour(object);
    case 13:
      MediumRockBehaviour(object);
      return {};
    case 18:
      LargeRockBehaviour(object);
      return {};
    case 6:
      return ShotBehaviour(object);
    default:
      PulsatingBehaviour(object);
      return {};
  }
}

void Draw(SpaceObject& object) {
  const int rx = Round(object.X);
  const int ry = Round(object.Y);
  for (size_t i = 0; i < object.Outline.size(); ++i) {
    object.Outline[i] = Point{static_cast<int16_t>(object.Shape[i].X + rx),
                              static_cast<int16_t>(object.Shape[i].Y + ry)};
  }
  DrawPoly(7, object.Outline.data());
}

// In a Risiko level every object at rest chases a ship: small ones fastest, fading ones slowly.
void RisikoChase(SpaceObject& object, int player) {
  const Real speed = (((object.LinePattern * 0.05) / 65536) * (40 - object.Size) +
                      (Game.Level[player] / 9) * 0.4) /
                     Game.BrakeFactor;
  AimAtShip(object, speed);
}

// One object's frame; answers the object the walk visits next.
SpaceObject* UpdateObject(SpaceObject& object, int player, uint32_t tick) {
  SetLineStyle(object.LineStyle, FullPattern, 1);
  if (object.State != EggState) {
    SetColor(0);
    DrawPoly(7, object.Outline.data());
  }
  if (object.LineStyle == UserLineStyle) FadeIn(object, tick);
  if (object.Timer > 0) {
    object.Timer -= 1;
    if (object.Size == 18 && object.State != EggState) EraseFace(object);
  }
  if (Game.GravityOn[player] && object.VX + object.VY != 0) {
    ApplyGravity(object.VX, object.VY, object.X, object.Y, 1.0);
  }
  object.X = WrapX(object.X + object.VX);
  object.Y = WrapY(object.Y + object.VY);
  SetColor(object.Colour);

  const BehaviourOutcome outcome = RunBehaviour(object);
  if (outcome.Removed) return outcome.Before != nullptr ? outcome.Before->Next : ObjectHead[player];

  Draw(object);
  if (Game.RisikoLevel[player] && object.Timer == 0) RisikoChase(object, player);
  return object.Next;
}

bool ShipDone(const ShipRecord& ship) {
  return ship.Energy == 0 && ship.ShotsInFlight == 0;
}

bool TurnIsOver(int player) {
  if (ObjectHead[player] == nullptr && Game.TrickleLeft[player] == 0) return true;
  if (ShipWreckSlot != 0) return false;
  if (TwoShipsAtOnce()) return ShipDone(Ships[0]) && ShipDone(Ships[1]);
  return ShipDone(Ships[player]);
}

}  // namespace

void UpdateObjects() {
  const int player = Game.CurrentPlayer & 1;
  const uint32_t tick = TickCount();
  // Saucers come sooner while few objects are left.
  if (ObjectHead[player] == ObjectTail[player] && !Game.RisikoLevel[player]) {
    Game.SaucerPressure[player] += 2;
  }
  for (SpaceObject* object = ObjectHead[player]; object != nullptr;) {
    object = UpdateObject(*object, player, tick);
  }
  AnimateWrecks(tick);
  SetLineStyle(0, 0, 1);
  if (TurnIsOver(player)) Game.TurnRunning = false;
  if (Game.TurnRunning && Game.TrickleLeft[player] > 0) TrickleSpawn();
}

}  // namespace korvanex
