// The game's icon on its window, for the title bar and the task switcher.
#pragma once

#include <SDL.h>

namespace korvanex {

// Draws the icon (see picture/app_icon.h; before the program runs) and gives it to the window.
void SetWindowIconPicture(SDL_Window* window);

}  // namespace korvanex
