// The status line with scores, spare ships, hit rates and bombs; free ships; fresh screens.
#pragma once

#include <cstdint>
#include <string>

namespace korvanex {

std::string IntToText(uint16_t value);
int HitPercent(int p);
void DrawStatus(bool grant, int p);
void ClearScreenAndStatus();

}  // namespace korvanex
