// The game's records as JSON for --state-at: game state, ships, objects, sound, stored block.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace korvanex {

// Every record as it stands now; `tick` is the tick since start the dump was taken at.
nlohmann::ordered_json StateDump(int64_t tick);

}  // namespace korvanex
