// Finding the home folder and the XDG base folders below it.
#include "pc/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace korvanex {

// Looks for folders in the environment first, then falls back: BaseFolder to HomeFolder, and
// HomeFolder to the password database.
std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid());
      entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    return entry->pw_dir;
  }
  return {};
}

std::filesystem::path BaseFolder(const char* variable, const std::filesystem::path& belowHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  const std::filesystem::path home = HomeFolder();
  // Joining belowHome to an empty path would give a relative folder, dependent on the current
  // directory.
  if (home.empty()) return {};
  return home / belowHome;
}

}  // namespace korvanex
