// The slow events of every frame: star beat, saucer pressure and arrival, bonus number expiry.
#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "ships/ambient.h"
#include "ships/hits.h"
#include "sound/sound.h"

namespace korvanex {
namespace {

constexpr int16_t MostSaucerLevel = 55;

// A saucer comes in at the left edge, or at the right one for an odd colour index.
void LaunchSaucer(int c) {
  StartSound(SaucerSound, 1, 2);
  Game.SaucerPressure[c] = static_cast<uint16_t>(2 * Game.SaucerLevel[c]);
  const int raised = Game.SaucerLevel[c] + 4;
  Game.SaucerLevel[c] = static_cast<int16_t>(raised > MostSaucerLevel ? MostSaucerLevel : raised);
  CreateObject(0, 10 + static_cast<int>(Random(460)), 8, c, 255);
  SpaceObject* saucer = NewestObject;
  if (saucer == nullptr) return;  // no room for it: this saucer stays away
  const int divisor = (Game.BrakeFactor & 7) | 1;
  saucer->VX = (3 + Game.Level[c] / 4 + 0.2 * Game.SaucerLevel[c]) / divisor;
  saucer->VY = 0;
  saucer->State = static_cast<int16_t>(1 + Random(7));
  if (saucer->State % 2 == 1) {
    saucer->VX = -saucer->VX;
    saucer->X = 639;
  }
  saucer->Shape = SaucerShape;
}

void AgeFloatingNumber(int c) {
  if (FloatingNumber.Life == 0) return;
  if (FloatingNumber.Life != 1) {
    FloatingNumber.Life = static_cast<int16_t>(FloatingNumber.Life - 1);
    return;
  }
  DrawFloatingNumber(0);
  FloatingNumber = {};
  Game.SaucerLevel[c] = static_cast<int16_t>(Game.SaucerLevel[c] - 2);
}

}  // namespace

void AmbientStep() {
  const int c = Game.CurrentPlayer;
  const uint32_t tick = TickCount();
  if (tick % 8 == 7) {
    TwinkleStar();
    if (tick % 32 == 31) {
      const int growth = Game.RisikoLevel[c] ? 1 : 3;
      Game.SaucerPressure[c] = static_cast<uint16_t>(Game.SaucerPressure[c] + growth);
    }
  }
  if (Game.Level[c] > 3 && Game.SaucerPressure[c] > Random(65500)) LaunchSaucer(c);
  AgeFloatingNumber(c);
}

}  // namespace korvanex
