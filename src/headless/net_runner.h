// The headless runner's net play: one side of a net game driven by its script, or the relay.
#pragma once

#include "headless/options.h"
#include "headless/virtual_host.h"

namespace korvanex {

// Plays this side's part of a net game (--host or --join) with the script's keys as this side's
// keyboard; the exit status is the program's, or 1 when the net game broke off.
int RunNetPlayer(const RunnerOptions& options, const std::vector<ScriptEvent>& events);

// Relays games between two players each (--serve), playing along.
int RunRelay(const RunnerOptions& options);

}  // namespace korvanex
