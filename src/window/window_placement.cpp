// The window's first place and size: --scale (as far as it fits), else the remembered size, else
// what fits.
#include "window/window_placement.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "picture/letterbox.h"

namespace korvanex {
namespace {

// Room left for the window's title bar when choosing its first size.
constexpr int TitleBarAllowance = 32;
// A remembered size is kept within this and the display's usable area.
constexpr int SmallestRememberedSide = 64;

}  // namespace

WindowPlacement FirstWindowPlacement(const WindowOptions& options) {
  int display = options.Display;
  const int displays = SDL_GetNumVideoDisplays();
  if (display >= std::max(displays, 1)) {
    std::fprintf(stderr, "korvanex: there is no display %d; using display 0\n", display);
    display = 0;
  }
  SDL_Rect usable{};
  const bool usableKnown = SDL_GetDisplayUsableBounds(display, &usable) == 0;
  const int usableWidth = usableKnown ? usable.w : 0;
  const int usableHeight = usableKnown ? usable.h - TitleBarAllowance : 0;

  WindowPlacement placement;
  placement.X = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  placement.Y = placement.X;
  placement.Fullscreen = options.Settings.Fullscreen;
  const GameSettings& settings = options.Settings;
  if (options.Scale > 0) {
    // A window bigger than the screen would put its title bar out of reach.
    const int scale =
        usableKnown ? FittingScale(options.Scale, usableWidth, usableHeight) : options.Scale;
    if (scale != options.Scale) {
      std::fprintf(stderr,
                   "korvanex: --scale %d (%d x %d) does not fit the screen's usable %d x %d with "
                   "the window's title bar; using --scale %d (%d x %d)\n",
                   options.Scale, PictureBaseWidth * options.Scale,
                   PictureBaseHeight * options.Scale, usableWidth, usable.h, scale,
                   PictureBaseWidth * scale, PictureBaseHeight * scale);
    }
    placement.Width = PictureBaseWidth * scale;
    placement.Height = PictureBaseHeight * scale;
  } else if (settings.WindowWidth > 0 && settings.WindowHeight > 0) {
    // A size remembered from a bigger desktop shrinks to this one.
    const int widest = usableKnown ? std::max(usableWidth, SmallestRememberedSide) : 1 << 14;
    const int highest = usableKnown ? std::max(usableHeight, SmallestRememberedSide) : 1 << 14;
    placement.Width = std::clamp(settings.WindowWidth, SmallestRememberedSide, widest);
    placement.Height = std::clamp(settings.WindowHeight, SmallestRememberedSide, highest);
  } else {
    const PictureRect size = InitialWindowSize(usableWidth, usableHeight);
    placement.Width = size.Width;
    placement.Height = size.Height;
  }
  return placement;
}

}  // namespace korvanex
