// The small stroked font: every character as polylines in font units, with its advance width.
#pragma once

#include <cstdint>
#include <vector>

namespace korvanex {

// Glyph coordinates are kept in quarters of a font unit.
inline constexpr int FontSubunits = 4;
// Font units from the top of a character cell down to the base line. Capitals are 6 units high,
// lower case about 4; descenders reach 2 units below the base line, accents and umlaut dots sit
// in the 2 units above the capitals.
inline constexpr int FontBaseLine = 8;
inline constexpr int FontCapitalHeight = 6;
inline constexpr int FontDescent = 2;

// A point of a glyph in quarter units: x to the right of the glyph's origin, y up from the base
// line.
struct FontPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const FontPoint&) const = default;
};

struct Glyph {
  int Advance = 0;  // in quarter units; 0 for bytes the font lacks
  std::vector<std::vector<FontPoint>> Strokes;
};

// The glyph of a code page 437 byte; bytes without a glyph give an empty glyph of advance 0.
const Glyph& StrokeGlyph(uint8_t code);

}  // namespace korvanex
