// The two ships: their records with shot slots, the controls' operations, motion and redraw.
#pragma once

#include <array>
#include <cstdint>

#include "pc/real.h"

namespace korvanex {

struct ShotRecord {
  int16_t X = 0;
  int16_t Y = 0;
  Real VX = 0;
  Real VY = 0;
  int16_t Life = 0;
};

struct ShipRecord {
  Real X = 0;
  Real Y = 0;
  Real VX = 0;
  Real VY = 0;
  Real Heading = 0;
  int16_t ShotsInFlight = 0;
  std::array<Point, 4> Hull{};
  std::array<Point, 6> Flame{};
  uint8_t Energy = 0;
  std::array<ShotRecord, 8> Shots{};  // slot n is Shots[n - 1]
  int16_t FlameTimer = 0;
  uint8_t ShieldTimer = 0;
};

extern std::array<ShipRecord, 2> Ships;

inline constexpr Real TurnStep = 0.3926875;
inline constexpr Real StartHeading = 1.57075;
inline constexpr Real ParkedPosition = 5000;
inline constexpr uint8_t FullShipEnergy = 14;

// Back to the start of the run (both ships zeroed).
void ResetShips();

void PlaceShip(int p);
void ParkShip(int p);
void RotateShip(int p, int direction);
void ThrustShip(int p);
void StopShip(int p);
void RelocateShip(int p);
void ReviveShips();
void RaiseShield(int p);
void MoveShip(int p);
void UpdateShip(int p);

}  // namespace korvanex
