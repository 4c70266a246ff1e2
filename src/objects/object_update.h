// UpdateObjects: the per-frame heartbeat of the current player's flying objects.
#pragma once

namespace korvanex {

void UpdateObjects();

}  // namespace korvanex
