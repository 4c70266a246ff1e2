// The nine wreck slots: storing a destroyed object's debris, emptying slots, and a ship's wreck.
#include "objects/space_object.h"

#include "gameplay/game_state.h"
#include "ships/ship.h"

namespace korvanex {

std::array<SpaceObject, WreckSlotCount> Wrecks{};
uint8_t ShipWreckSlot = 0;

namespace {

// A slot with every field zero, the pattern included.
SpaceObject EmptyWreck() {
  SpaceObject empty;
  empty.LinePattern = 0;
  return empty;
}

}  // namespace

int StoreWreck(const SpaceObject& object, int timer) {
  int slot = 1;
  while (slot <= WreckSlotCount && Wrecks[slot - 1].Size != 0) ++slot;
  // Saucers, eggs, pulsating and jittering objects never leave debris.
  if (slot <= WreckSlotCount && object.State == 0) {
    SpaceObject& wreck = Wrecks[slot - 1];
    wreck = object;
    wreck.Timer = static_cast<int16_t>(timer);
    wreck.Next = nullptr;  // a slot is in no list
  }
  return slot;
}

void ClearWrecks(int slot) {
  if (slot == 0) {
    Wrecks.fill(EmptyWreck());
  } else if (slot >= 1 && slot <= WreckSlotCount) {
    Wrecks[slot - 1] = EmptyWreck();
  }
}

void WreckShip(int player) {
  const ShipRecord& ship = Ships[player & 1];
  SpaceObject debris;
  debris.Shape = {Point{-5, 5},  Point{-8, 5}, Point{5, -8}, Point{8, 8},
                  Point{4, -10}, Point{3, -7}, Point{-7, 4}};
  debris.Colour = ShipColour(player & 1);
  debris.HitPoints = ShipDebrisHitPoints;
  debris.Size = 5;
  debris.State = 0;
  debris.X = ship.X;
  debris.Y = ship.Y;
  const int slot = StoreWreck(debris, 20);
  ShipWreckSlot = slot <= WreckSlotCount ? static_cast<uint8_t>(slot) : 0;
}

}  // namespace korvanex
