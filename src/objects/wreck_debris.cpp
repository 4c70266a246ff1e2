// The debris animation of the wreck slots: clouds of pixels that grow, darken and vanish.
#include <cstdlib>

#include "objects/object_behaviours.h"
#include "objects/shapes.h"
#include "pc/graphics.h"

namespace korvanex {

namespace {

// Each point of the cloud shows as three pixels: the point, the one below it, and one pushed
// diagonally by the point's index.
void PlotDebris(const SpaceObject& wreck, int rx, int ry, int colour) {
  for (int i = 0; i < 7; ++i) {
    const int x = wreck.Shape[i].X + rx;
    const int y = wreck.Shape[i].Y + ry;
    PlotPixel(x, y, colour);
    PlotPixel(x, y + 1, colour);
    PlotPixel(x + i, y - i, colour);
  }
}

}  // namespace

void AnimateWrecks(uint32_t tick) {
  if (tick % 2 == 0) return;
  for (int slot = 1; slot <= WreckSlotCount; ++slot) {
    SpaceObject& wreck = Wrecks[slot - 1];
    if (wreck.Size == 0) continue;
    const int rx = Round(wreck.X);
    const int ry = Round(wreck.Y);
    PlotDebris(wreck, rx, ry, 0);
    wreck.Timer -= 1;
    if (wreck.Timer <= 0) {
      ClearWrecks(slot);
      if (ShipWreckSlot == slot) ShipWreckSlot = 0;
      continue;
    }
    if (wreck.Timer == 2) wreck.Colour = static_cast<uint8_t>(wreck.Colour - 8);  // dark at the end
    wreck.Size = static_cast<int16_t>(
        wreck.Size + (wreck.HitPoints == ShipDebrisHitPoints ? 1 : std::abs(5 - wreck.Timer)));
    MakeShape(wreck.Shape, wreck.Size, 1);
    PlotDebris(wreck, rx, ry, wreck.Colour);
  }
}

}  // namespace korvanex
