// Helpers for the screen tests: counting colours in the framebuffer, and pictures to look at.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "inspection/captures.h"
#include "pc/graphics.h"
#include "picture/png_writer.h"

namespace korvanex::testing {

// Pixels of the colour inside the rectangle (corners included).
inline int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += Screen().At(x, y) == colour ? 1 : 0;
  }
  return count;
}

// Pixels of any colour but black inside the rectangle.
inline int CountLit(int x1, int y1, int x2, int y2) {
  int count = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) count += Screen().At(x, y) != 0 ? 1 : 0;
  }
  return count;
}

// Pixels of the colour on the whole screen.
inline int CountPixels(int colour) {
  int count = 0;
  for (const uint8_t pixel : Screen().Pixels) count += pixel == colour ? 1 : 0;
  return count;
}

// Every pixel that is not colour 0, as (x, y).
using Pixels = std::set<std::pair<int, int>>;
inline Pixels LitPixels() {
  Pixels lit;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (Screen().At(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// Writes the screen as a PNG into $KORVANEX_SCREEN_PICTURES when that is set, to look at by eye.
inline void KeepPicture(const std::string& name) {
  const char* folder = std::getenv("KORVANEX_SCREEN_PICTURES");
  if (folder == nullptr || folder[0] == 0) return;
  WritePng(std::filesystem::path(folder) / (name + ".png"), ScreenPicture());
}

}  // namespace korvanex::testing
