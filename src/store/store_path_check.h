// Whether a store file named by the player can serve as one, asked before the program starts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvanex {

// Why the path cannot hold the high-score table ("is a folder", "cannot be read: Permission
// denied", "its folder /a cannot be created: /a is a file", ...), or nothing when it can: an
// existing file that can be read, or a missing one whose folders can be made when it is first
// written. Looks only; creates nothing.
std::optional<std::string> StorePathProblem(const std::filesystem::path& path);

}  // namespace korvanex
