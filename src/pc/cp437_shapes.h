// The machine's 8 x 8 character shapes: one byte a row, bit 7 leftmost, for all 256 characters.
#pragma once

#include <array>
#include <cstdint>

namespace korvanex {

// The shapes of code page 437, indexed by character code, rows top to bottom.
const std::array<std::array<uint8_t, 8>, 256>& Cp437Shapes();

}  // namespace korvanex
