// Telling a real display from SDL's drivers that draw into memory, and saying why there is none.
#include "window/display_check.h"

#include <algorithm>
#include <cctype>

namespace korvanex {
namespace {

// A driver name is checked against SDL's two memory-drawing drivers, and the display variables are
// turned into a message when there is nothing to show. ShowsPictures compares names through
// SameName, which ignores case but needs equal lengths, so "Dummy" matches "dummy" and "dum" does
// not. Nothing is kept between calls: the answers depend on the arguments alone.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// An empty variable counts as unset, the same as a null one.
bool IsSet(const char* variable) {
  return variable != nullptr && *variable != '\0';
}

}  // namespace

bool ShowsPictures(std::string_view videoDriver, const char* requestedDrivers) {
  if (!SameName(videoDriver, "offscreen") && !SameName(videoDriver, "dummy")) return true;
  std::string_view requested = requestedDrivers == nullptr ? "" : requestedDrivers;
  // Each round takes one name off the front: "x11,dummy" gives "x11", then "dummy". Blanks are not
  // trimmed, so "x11, dummy" does not name dummy.
  while (!requested.empty()) {
    const size_t comma = requested.find(',');
    if (SameName(requested.substr(0, comma), videoDriver)) return true;
    requested = comma == std::string_view::npos ? std::string_view{} : requested.substr(comma + 1);
  }
  return false;
}

std::string NoDisplayReason(const char* display, const char* waylandDisplay,
                            std::string_view sdlError) {
  std::string reason = "no display to open a window on: ";
  if (!IsSet(display) && !IsSet(waylandDisplay)) {
    reason += "neither DISPLAY nor WAYLAND_DISPLAY is set (start the game in a desktop session)";
  } else {
    std::string named;
    if (IsSet(display)) named = std::string("DISPLAY=") + display;
    if (IsSet(waylandDisplay)) {
      named += (named.empty() ? "" : " and ") + std::string("WAYLAND_DISPLAY=") + waylandDisplay;
    }
    reason += named + " could not be reached";
  }
  if (!sdlError.empty()) reason += " (SDL: " + std::string(sdlError) + ")";
  return reason;
}

}  // namespace korvanex
