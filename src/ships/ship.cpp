// The two ship records and the control operations: place, park, turn, thrust, stop, jump, shield.
#include "ships/ship.h"

#include <cmath>

#include "gameplay/game_state.h"
#include "pc/random.h"
#include "pc/real_trig.h"
#include "screens/status_line.h"
#include "sound/sound.h"

namespace korvanex {

// Keeps both ship records and carries out the control operations on them. Zero Energy marks a ship
// out of play: ParkShip sets it, thrust and stop refuse it, and ReviveShips looks for it before
// calling PlaceShip. Operations that change the score redraw the status line afterwards.
std::array<ShipRecord, 2> Ships;

namespace {

constexpr int16_t FullFlame = 15;
constexpr uint16_t JumpAndShieldCost = 15;

}  // namespace

void ResetShips() {
  Ships = {};
}

void PlaceShip(int p) {
  // Zero lives still allows a ship; only a negative count leaves the record untouched.
  if (Game.Lives[p] < 0) {
    DrawStatus(false, p);
    return;
  }
  ShipRecord& ship = Ships[p];
  ship.X = 320;
  if (TwoShipsAtOnce()) ship.X = p == 0 ? 330 : 310;
  ship.Y = 240;
  ship.Heading = StartHeading;
  if (TwoShipsAtOnce() && p == 1) ship.Heading = -StartHeading;
  ship.VX = 0;
  ship.VY = 0;
  ship.Hull = {};
  ship.Flame = {};
  ship.FlameTimer = 0;
  ship.Energy = FullShipEnergy;
  ship.ShotsInFlight = 0;  // shots still flying are dropped where they are
  ship.ShieldTimer = 0;
  DrawStatus(false, p);
}

void ParkShip(int p) {
  ShipRecord& ship = Ships[p];
  ship.X = ParkedPosition;
  ship.Y = ParkedPosition;
  ship.VX = 0;
  ship.VY = 0;
  ship.Energy = 0;
}

void RotateShip(int p, int direction) {
  Ships[p].Heading += direction * TurnStep;
}

void ThrustShip(int p) {
  ShipRecord& ship = Ships[p];
  if (ship.Energy == 0) return;
  // The level is shared in the two-ship modes, so the current player's speed base drives both.
  const Real k = 1.5 + 0.4 * Game.LevelSpeed[Game.CurrentPlayer];
  const SineCosine direction = SinCos(ship.Heading);
  // Screen y grows downwards, so the cosine is subtracted: heading 0 points up and StartHeading
  // points right. Thrust adds to the existing velocity, with no speed limit here.
  ship.VX += k * direction.Sin;
  ship.VY -= k * direction.Cos;
  ship.FlameTimer = FullFlame;
  Game.LevelClock = static_cast<uint16_t>(Game.LevelClock / 2);
  StartSound(ThrustSound, 1, 0);
}

void StopShip(int p) {
  ShipRecord& ship = Ships[p];
  if (ship.Energy == 0) return;
  ship.VX = 0;
  ship.VY = 0;
  // Clearing the low three bits rounds the score down to a multiple of 8, so 47 becomes 40.
  Game.Score[p] = static_cast<uint16_t>(Game.Score[p] & ~uint16_t{7});
  DrawStatus(false, p);
}

void RelocateShip(int p) {
  // The score must exceed the cost: 15 is refused and 16 leaves 1, so the unsigned score cannot
  // wrap.
  if (Game.Score[p] <= JumpAndShieldCost) return;
  Game.Score[p] = static_cast<uint16_t>(Game.Score[p] - JumpAndShieldCost);
  ShipRecord& ship = Ships[p];
  ship.X = Random(639);
  ship.Y = Random(479);
  ship.VX = 0;
  ship.VY = 0;
  ship.FlameTimer = FullFlame;
  DrawStatus(false, p);
}

void ReviveShips() {
  for (int i = 0; i < 2; ++i) {
    if (Ships[i].Energy == 0 && Game.Lives[i] >= 0) PlaceShip(i);
  }
}

void RaiseShield(int p) {
  // A shield on its last count may be renewed; a longer one is refused without charge.
  if (Game.Score[p] <= JumpAndShieldCost || Ships[p].ShieldTimer > 1) return;
  Game.Score[p] = static_cast<uint16_t>(Game.Score[p] - JumpAndShieldCost);
  Ships[p].ShieldTimer = 6;
  DrawStatus(false, p);
}

}  // namespace korvanex
