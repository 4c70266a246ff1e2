// The face of an awake large rock: where its eyes and mouths lie around the rock's rounded centre.
#pragma once

#include "pc/graphics.h"

namespace korvanex {

inline void DrawEyes(int rx, int ry) {
  Circle(rx - 5, ry - 2, 2);
  Circle(rx + 5, ry - 2, 2);
}

inline void DrawSmile(int rx, int ry) {
  Arc(rx, ry + 4, 228, 312, 6);
}

inline void DrawFrown(int rx, int ry) {
  Arc(rx, ry + 12, 48, 122, 4);
}

// Drawn in colour 0 it also covers a frown.
inline void DrawOpenMouth(int rx, int ry) {
  Circle(rx, ry + 12, 4);
}

}  // namespace korvanex
