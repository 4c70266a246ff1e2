// Placeholder until the title screen lands.
#include "screens/title_screen.h"

namespace korvanex {

bool RunTitleScreen() { return false; }
void DrawOptions() {}
void DrawSecondPlayerKeys(bool) {}

}  // namespace korvanex
