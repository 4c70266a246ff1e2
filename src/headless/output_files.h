// The runner's output files: checked before a run, then written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvanex {

// Why the file cannot be written (one line), or nullopt when it can. Leaves nothing behind.
std::optional<std::string> CheckOutputWritable(const std::filesystem::path& file);

// Writes the bytes as the file's whole contents and returns the problem, if any. A regular file
// (or none yet) is replaced through a temporary file and a rename, so a reader never sees half a
// file and a failed write leaves the old one; a symbolic link is followed and the file it leads
// to replaced; a FIFO or a character device is written through; anything else is refused.
std::optional<std::string> WriteOutputFile(const std::filesystem::path& file,
                                           std::span<const uint8_t> bytes);
std::optional<std::string> WriteOutputFile(const std::filesystem::path& file,
                                           std::string_view bytes);

}  // namespace korvanex
