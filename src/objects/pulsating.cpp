// Behaviour of pulsating objects: growing and shrinking in steps, turning, and bursting into shots.
#include <cstdlib>

#include "gameplay/game_state.h"
#include "objects/object_behaviours.h"
#include "objects/object_random.h"
#include "objects/shapes.h"

namespace korvanex {

void PulsatingBehaviour(SpaceObject& object) {
  if (object.Timer > 0) {
    if (object.State < 0 && object.Timer == 1) {
      // A large swelling turns: it shrinks again for twice as long as it had a negative state.
      object.State = static_cast<int16_t>(std::abs(object.State) * 2);
      object.Timer = object.State;
    }
    if (object.Timer % 16 == 15) {
      object.Size =
          static_cast<int16_t>(object.Timer > object.State ? object.Size + 5 : object.Size - 5);
    }
    MakeShape(object.Shape, object.Size, 1);  // the outline boils
    return;
  }
  const int player = Game.CurrentPlayer & 1;
  object.VX /= 0.2;
  object.VY /= 0.2;
  object.Size = 8;
  MakeShape(object.Shape, 8, 1);
  object.HitPoints = 0;
  object.Colour = 13;
  const int shots = Game.Level[player] / 2;
  for (int i = 0; i < shots; ++i) {
    const int life = RandomBelow(45);
    CreateObject(Round(object.X), Round(object.Y), 6, player, life);
  }
}

}  // namespace korvanex
