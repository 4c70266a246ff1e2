// One frame of play: keys, shields, duel bounce, ships, ambient events, objects, pacing, sound.
#include <cmath>

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "objects/object_update.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "ships/ambient.h"
#include "ships/ship.h"
#include "ships/shots.h"
#include "sound/sound.h"

namespace korvanex {

Real PreviousShipDistance = 0;

namespace {

constexpr Real BounceDistance = 27;
constexpr uint16_t ShieldCostThreshold = 15;

uint8_t ToUpper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

// Every waiting key is handled before anything moves; a key without a character counts as its
// scan code.
void HandleWaitingKeys() {
  while (KeyPressed()) {
    uint8_t c = ReadKey();
    // A 0 is always followed by the scan code; the test only guards against a lone 0.
    while (c == 0 && KeyPressed()) c = ReadKey();
    DispatchGameKey(ToUpper(c));
  }
}

// A held Shift renews a shield whenever its timer has run down; the left Shift alone is ship 1's.
void HandleShieldKeys() {
  const uint8_t shifts = KeyFlags() & (FlagRightShift | FlagLeftShift);
  if (shifts == 0) return;
  const int s = shifts == FlagLeftShift ? 1 : 0;
  if (Game.Score[s] > ShieldCostThreshold && Ships[s].ShieldTimer <= 1) RaiseShield(s);
}

// The duel: ships that come closer than 27 swap most of their speeds.
void BounceShips() {
  ShipRecord& a = Ships[0];
  ShipRecord& b = Ships[1];
  const Real d = std::fabs(a.Y - b.Y) + std::fabs(a.X - b.X);
  if (d < PreviousShipDistance && d < BounceDistance) {
    const Real ax = a.VX, ay = a.VY, bx = b.VX, by = b.VY;
    b.VX = 0.9 * ax + 0.1 * bx;
    b.VY = 0.9 * ay + 0.1 * by;
    a.VX = 0.1 * ax + 0.9 * bx;
    a.VY = 0.1 * ay + 0.9 * by;
    StartSound(BumpSound, 1, 1);
  }
  PreviousShipDistance = d;
}

void MoveShipsAndShots() {
  const int first = Game.CurrentPlayer;
  const int last = (TwoShipsAtOnce() || Game.CurrentPlayer == 1) ? 1 : 0;
  for (int i = first; i <= last; ++i) {
    if (Ships[i].Energy > 0) {
      MoveShip(i);
      UpdateShip(i);
    }
    MoveShots(i);
  }
}

}  // namespace

void RunFrame() {
  HandleWaitingKeys();
  HandleShieldKeys();
  if (GameMode() == 3) BounceShips();
  MoveShipsAndShots();
  AmbientStep();
  Game.LevelClock = static_cast<uint16_t>(Game.LevelClock + 1);
  UpdateObjects();
  // A turn that just ended takes no pause for a lost focus while the frame waits out its tick.
  if (!Game.TurnRunning) SetPlayPhase(PlayPhase::Other);
  WaitForTick(Game.FrameDeadline);
  StepSound();
  Game.FrameDeadline = TickCount() + 1;
}

}  // namespace korvanex
