// The user's folders for data and settings, by the XDG base directory rules.
#pragma once

#include <filesystem>

namespace korvanex {

// $HOME, else the password database's entry; empty when neither names an absolute folder.
std::filesystem::path HomeFolder();

// The folder the environment variable names when it is an absolute path (the standard ignores
// relative ones), else belowHome inside the home folder; empty without a home folder.
// BaseFolder("XDG_DATA_HOME", ".local/share"), BaseFolder("XDG_CONFIG_HOME", ".config").
std::filesystem::path BaseFolder(const char* variable, const std::filesystem::path& belowHome);

}  // namespace korvanex
