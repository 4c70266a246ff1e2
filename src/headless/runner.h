// The headless runner: options, the virtual platform, the script, and the dumps it writes.
#pragma once

namespace korvanex {

// Parses the options, runs the program on the virtual platform, and returns the exit status.
int RunHeadless(int argc, char** argv);

}  // namespace korvanex
