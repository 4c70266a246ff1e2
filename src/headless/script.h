// Input scripts of the headless runner: one event a line, "TICK ACTION [ARG]", '#' comments.
#pragma once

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

// The events of a whole script, in the order they stand. `fileName` only goes into messages.
std::vector<ScriptEvent> ParseScript(std::string_view text, std::string_view fileName);

}  // namespace korvanex
