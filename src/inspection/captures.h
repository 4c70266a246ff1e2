// What the runner's screen outputs capture: picture, raw screen bytes, text screen as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/png_writer.h"

namespace korvanex {

// The screen as a player sees it: graphics in the standard palette (640 x 480) while graphics are
// on, else the text screen rendered (640 x 400, blinking characters shown).
RgbImage ScreenPicture();
// Graphics as one colour index a pixel (307 200 bytes), or the text screen as character and
// attribute a cell (4 000 bytes).
std::vector<uint8_t> ScreenDumpBytes();
// The text screen as 25 lines of UTF-8, each ended by a line feed.
std::string TextScreenUtf8();

}  // namespace korvanex
