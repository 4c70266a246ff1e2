// Input scripts of the headless runner: one event a line, "TICK ACTION [ARG]", '#' comments.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "headless/virtual_host.h"

namespace korvanex {

// A script line that cannot be understood; the message names the file and the line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t LargestScriptBytes = size_t{16} << 20;  // 16 MB
inline constexpr size_t LongestScriptLine = 4096;               // bytes, without the line end

// The text of a script file: a regular file of at most 16 MB (ScriptError otherwise).
std::string ReadScriptFile(const std::filesystem::path& file);

// The events of a whole script, in the order they stand; a line over 4096 bytes is an error.
// `fileName` only goes into messages.
std::vector<ScriptEvent> ParseScript(std::string_view text, std::string_view fileName);

}  // namespace korvanex
