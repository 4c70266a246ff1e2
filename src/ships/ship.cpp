// Placeholder until the ships land.
#include "ships/ship.h"

namespace korvanex {

std::array<ShipRecord, 2> Ships;
void ResetShips() { Ships = {}; }
void PlaceShip(int) {}
void ParkShip(int) {}
void RotateShip(int, int) {}
void ThrustShip(int) {}
void StopShip(int) {}
void RelocateShip(int) {}
void ReviveShips() {}
void RaiseShield(int) {}
void MoveShip(int) {}
void UpdateShip(int) {}
uint8_t EnergyPatternByte(uint8_t) { return 0xFF; }

}  // namespace korvanex
