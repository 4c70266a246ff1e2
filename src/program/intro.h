// The text intro: block-letter banner, scrolling notice and a star field eating the letters.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace korvanex {

// The three banner lines, drawn in this order.
inline constexpr std::string_view BannerTop = " --------";
inline constexpr std::string_view BannerTitle = " Korvanex";
inline constexpr std::string_view BannerBottom = " \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";

// One character's 8 x 8 shape: a byte a row, top row first, bit 7 leftmost.
using GlyphRows = std::array<uint8_t, 8>;

// DrawBlockLetters with the shapes taken from shapeOf instead of the machine's.
void DrawBlockLettersFrom(std::string_view cp437, const std::function<GlyphRows(uint8_t)>& shapeOf);

// The counters of the intro loop.
struct IntroCounters {
  uint16_t ScrollPosition = 1;
  int16_t ScrollCountdown = 0;
  uint16_t StarRange = 1434;
};

// The banner lines and the notice's first characters.
void DrawIntroScreen();
// One pass of the intro loop: the wait, the notice scroll when due, one star.
void IntroPass(IntroCounters& counters);
// Passes until a key is waiting (the key is left waiting).
void RunIntroLoop(IntroCounters& counters);

}  // namespace korvanex
