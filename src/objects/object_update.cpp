// Placeholder until the object behaviours land.
#include "objects/object_update.h"

namespace korvanex {

void UpdateObjects() {}

}  // namespace korvanex
