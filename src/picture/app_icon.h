// The game's icon: a ship and rocks of the game, drawn with the game's own drawing code.
#pragma once

#include <cstdint>
#include <string>

#include "picture/png_writer.h"

namespace korvanex {

// The icon's design: a square of this many screen pixels, and the sizes it comes in.
inline constexpr int AppIconDesignSize = 64;
inline constexpr int AppIconSizes[] = {16, 32, 48, 64, 128, 256};

// The icon as a square picture of `size` pixels (16 or more): below the design size the shapes
// are drawn smaller, above it the design's pixels are enlarged by whole multiples (the nearest
// multiple below, centred). Draws on the graphics screen and resets the graphics and the random
// generator's state afterwards, so call it before the program runs, never during a game.
RgbImage DrawAppIcon(int size);

// The colour of the icon's background (space), which its files show as transparent.
uint32_t AppIconBackground();

// The same design as a scalable SVG picture, on a transparent background.
std::string AppIconSvg();

}  // namespace korvanex
