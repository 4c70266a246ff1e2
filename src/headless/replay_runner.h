// The runner's replay modes: playing a replay (and verifying it), and verifying a whole table.
#pragma once

#include "headless/options.h"

namespace korvanex {

// --replay FILE [--verify [--reference TRACE]] with the timed outputs: exit 0 (verified, or
// played), 1 (a difference, the first one said), 2 (the file cannot be used).
int RunReplay(const RunnerOptions& options);
// --verify-table [--store FILE] [--replays FOLDER]: a line a place, "verified", "no replay" or
// "MISMATCH"; exit 0 when no replay failed, 1 otherwise, 2 when the store cannot be read.
int VerifyTable(const RunnerOptions& options);

}  // namespace korvanex
