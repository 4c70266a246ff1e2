// Object looks and arrivals: outlines, speeds, far points, scattering, trickle spawn, splitting.
#pragma once

#include <array>
#include <cstdint>

#include "pc/real.h"

namespace korvanex {

struct SpaceObject;

void MakeShape(std::array<Point, 7>& shape, int size, int spread);
void RandomSpeed(SpaceObject& object);
void RandomFarPoint(int& x, int& y, int distance);
void ScatterObjects();
// The trickle spawn run at the end of UpdateObjects while TurnRunning and TrickleLeft > 0.
void TrickleSpawn();
void SplitRock(const SpaceObject& object);

}  // namespace korvanex
