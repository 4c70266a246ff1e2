// Placeholder until shapes and spawning land.
#include "objects/shapes.h"

namespace korvanex {

void MakeShape(std::array<Point, 7>&, int, int) {}
void RandomSpeed(SpaceObject&) {}
void RandomFarPoint(int& x, int& y, int) { x = 0; y = 0; }
void ScatterObjects() {}
void TrickleSpawn() {}
void SplitRock(const SpaceObject&) {}

}  // namespace korvanex
