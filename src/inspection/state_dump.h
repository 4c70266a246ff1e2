// The game's records as JSON for --state-at: game state, ships, objects, sound, stored block.
#pragma once

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace korvanex {

// Every record as it stands now; `tick` is the tick since start the dump was taken at.
nlohmann::ordered_json StateDump(int64_t tick);

// The parts of the state that replays check one by one: the dump's records, the random
// generator and the screen as drawn.
inline constexpr int StateSectionCount = 11;
extern const std::array<const char*, StateSectionCount> StateSectionNames;
// A 32-bit hash of each section as it stands now (the same on every build).
std::array<uint32_t, StateSectionCount> StateSectionHashes();
// One hash of the whole state: every record, the random generator and the screen.
uint64_t GameStateHash();

}  // namespace korvanex
