// Placeholder until the status line lands.
#include "screens/status_line.h"

namespace korvanex {

std::string IntToText(uint16_t value) { return std::to_string(value); }
int HitPercent(int) { return 0; }
void DrawStatus(bool, int) {}
void ClearScreenAndStatus() {}

}  // namespace korvanex
