// Whether SDL's video driver shows anything a player can see, and why not.
#pragma once

#include <string>
#include <string_view>

namespace korvanex {

// SDL falls back to drivers that draw into memory (offscreen, dummy) when no display can be
// reached; the game would then run unseen. Those count as a display only when SDL_VIDEODRIVER
// (which may list several, comma-separated) names them.
bool ShowsPictures(std::string_view videoDriver, const char* requestedDrivers);

// Why no display could be had, for standard error beside "VGA fehlt !": neither DISPLAY nor
// WAYLAND_DISPLAY set, or the ones set and what SDL said (the variables' values may be null).
std::string NoDisplayReason(const char* display, const char* waylandDisplay,
                            std::string_view sdlError);

}  // namespace korvanex
