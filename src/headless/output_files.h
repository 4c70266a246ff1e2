// The runner's output files: checked for writability before a run, written whole or not at all.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvanex {

// Why the file cannot be written (one line), or nullopt when it can. Leaves nothing behind.
std::optional<std::string> CheckOutputWritable(const std::filesystem::path& file);

// Writes through a temporary file beside the target, renamed over it once complete; the writer
// answers false when it failed. A failed write leaves the target as it was. Returns the problem.
std::optional<std::string> WriteOutputFile(
    const std::filesystem::path& file,
    const std::function<bool(const std::filesystem::path& temporary)>& writer);
// The same for bytes held in memory.
std::optional<std::string> WriteOutputFile(const std::filesystem::path& file,
                                           std::string_view bytes);

}  // namespace korvanex
