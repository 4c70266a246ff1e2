// Whether SDL's video driver shows anything a player can see.
#pragma once

#include <string_view>

namespace korvanex {

// SDL falls back to drivers that draw into memory (offscreen, dummy) when no display can be
// reached; the game would then run unseen. Those count as a display only when SDL_VIDEODRIVER
// (which may list several, comma-separated) names them.
bool ShowsPictures(std::string_view videoDriver, const char* requestedDrivers);

}  // namespace korvanex
