// UpdateObjects: each frame, every object of the current player is erased, moved, animated and
// redrawn.
#pragma once

namespace korvanex {

void UpdateObjects();

}  // namespace korvanex
