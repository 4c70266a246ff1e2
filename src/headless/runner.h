// The headless runner: options, the virtual platform, the script, and the dumps it writes.
#pragma once

#include <string>
#include <vector>

#include "headless/virtual_host.h"

namespace korvanex {

// Parses the options, runs the program on the virtual platform, and returns the exit status.
int RunHeadless(int argc, char** argv);

// Exit statuses besides the program's own 0 and 1.
inline constexpr int BadInputStatus = 2;
inline constexpr int StillRunningStatus = 3;

// A run without --until-tick stops after one virtual hour, so a program waiting for a key that
// never comes cannot run for ever.
inline constexpr int64_t DefaultTickLimit = 65543;

// The speaker log as the runner writes it: "MS hz N", "MS off" or "MS click", a line each.
std::string SpeakerLogText(const std::vector<SpeakerEvent>& log);

}  // namespace korvanex
