// The per-frame life of a ship: gravity and inertia, wrap-around, and the redraw of hull and flame.
#include "gameplay/game_state.h"
#include "objects/motion.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "ships/hits.h"
#include "ships/ship.h"
#include "ships/ship_geometry.h"

namespace korvanex {
namespace {

// Moves a ship and brings its picture up to date. MoveShip changes velocity and position only;
// UpdateShip erases the stored outlines, computes new ones, tests for collision and draws what
// remains.
constexpr Real ShipDamping = 0.95;

void DrawHull(const ShipRecord& ship) {
  DrawPoly(4, ship.Hull.data());
}
void DrawFlame(const ShipRecord& ship) {
  DrawPoly(6, ship.Flame.data());
}

}  // namespace

void MoveShip(int p) {
  ShipRecord& ship = Ships[p];
  if (Game.GravityOn[Game.CurrentPlayer]) {
    ApplyGravity(ship.VX, ship.VY, ship.X, ship.Y, ShipDamping);
  }
  ship.X = WrapX(ship.X + ship.VX);
  ship.Y = WrapY(ship.Y + ship.VY);
}

void UpdateShip(int p) {
  ShipRecord& ship = Ships[p];
  // Erase before recomputing: ship.Hull still holds the outline last drawn.
  SetColor(0);
  DrawHull(ship);
  ship.Hull = HullOutline(ship);
  // Needs the new hull, and may zero Energy, which stops the flame and hull being drawn below.
  ShipCollision(p);

  if (ship.FlameTimer > 0) {
    ship.FlameTimer = static_cast<int16_t>(ship.FlameTimer - 1);
    SetColor(0);  // the collision may have drawn in another colour meanwhile
    DrawFlame(ship);
    if (ship.FlameTimer > 1 && ship.Energy > 0) {
      SetColor(14);
      ship.Flame = FlameOutline(ship, ship.FlameTimer / 2);
      DrawFlame(ship);
    }
  }

  SetColor(ShipColour(p));
  if (ship.ShieldTimer > 0) {
    SetColor(ship.ShieldTimer % 2 == 1 ? 1 : 3);
    ship.ShieldTimer = static_cast<uint8_t>(ship.ShieldTimer - 1);
  }
  if (GameMode() > 1) {
    // Multiplying by 257 repeats the byte in both halves of the 16-bit pattern: energy 8 gives
    // 0x11, hence 0x1111.
    SetLineStyle(4, static_cast<uint16_t>(EnergyPatternByte(ship.Energy) * 257), 1);
  }
  if (ship.Energy > 0) DrawHull(ship);
  SetLineStyle(0, 0, 1);

  if (TickCount() % 32 == 31 && ship.Energy > 0 && ship.Energy < FullShipEnergy) {
    ship.Energy = static_cast<uint8_t>(ship.Energy + 1);
  }
}

}  // namespace korvanex
