// Handing the drawn icon to SDL as the window's icon.
#include "window/window_icon.h"

#include "picture/app_icon.h"

namespace korvanex {

void SetWindowIconPicture(SDL_Window* window) {
  // The desktop scales it to what it shows; the design's own size keeps its pixels whole.
  RgbImage icon = DrawAppIcon(AppIconDesignSize);
  // Opaque but for the icon's transparent background.
  for (uint32_t& pixel : icon.Pixels) {
    if (pixel != AppIconBackground()) pixel |= 0xFF000000u;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.Pixels.data(), icon.Width, icon.Height, 32, icon.Width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
  SDL_FreeSurface(surface);
}

}  // namespace korvanex
