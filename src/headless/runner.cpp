// The headless runner (placeholder until the virtual platform lands).
#include "headless/runner.h"

namespace korvanex {

int RunHeadless(int, char**) { return 0; }

}  // namespace korvanex
