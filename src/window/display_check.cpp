// Telling a real display from SDL's drivers that draw into memory.
#include "window/display_check.h"

#include <algorithm>
#include <cctype>

namespace korvanex {
namespace {

// Decides whether a video driver counts as visible: the two in-memory drivers do so only if the
// requested list names them, ignoring case.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool ShowsPictures(std::string_view videoDriver, const char* requestedDrivers) {
  if (!SameName(videoDriver, "offscreen") && !SameName(videoDriver, "dummy")) return true;
  std::string_view requested = requestedDrivers == nullptr ? "" : requestedDrivers;
  while (!requested.empty()) {
    const size_t comma = requested.find(',');
    if (SameName(requested.substr(0, comma), videoDriver)) return true;
    // The npos test ends the loop after the last name; npos + 1 wraps to 0, and that name would be
    // compared forever.
    requested = comma == std::string_view::npos ? std::string_view{} : requested.substr(comma + 1);
  }
  return false;
}

}  // namespace korvanex
