// The window's net play: this player's window on one side of a net game (--host, --join).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "window/command_line.h"

namespace korvanex {

// What the command line asked of the network.
struct NetPlayRequest {
  std::optional<uint16_t> HostPort;  // --host [PORT] (0: the default port)
  std::optional<std::string> Join;   // --join ADDRESS[:PORT]
  std::optional<int> InputDelay;     // --input-delay TICKS
};

// Plays the net game in a window; the exit status is the program's, 1 when the game broke off.
int PlayOverNetwork(const NetPlayRequest& request, const WindowOptions& options);

}  // namespace korvanex
