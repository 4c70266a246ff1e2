// The state at every tick as JSON lines, written during a run or compared with a reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvanex {

// Collects the state dump at the first wait of every tick.
class StateTraceWriter {
 public:
  void At(int64_t tick);
  const std::string& Text() const { return text_; }

 private:
  int64_t lastTick_ = -1;
  std::string text_;
};

// A reference larger than this is refused unread (a state a tick for an hour's game is less).
inline constexpr uint64_t StateTraceReferenceLimit = uint64_t{512} << 20;

// A trace read from a file; compares the state at every tick with it.
class StateTraceReference {
 public:
  // Throws std::runtime_error naming the file when it cannot be read or a line is no state.
  explicit StateTraceReference(const std::filesystem::path& file);
  // At the first wait of each tick: the first difference from the reference, once.
  void At(int64_t tick);
  const std::optional<std::string>& FirstDifference() const { return difference_; }

 private:
  std::vector<nlohmann::ordered_json> states_;  // by tick order
  size_t next_ = 0;
  int64_t lastTick_ = -1;
  std::optional<std::string> difference_;
};

// The path of the first field where two states differ ("GameState.Players[0].Score"), with both
// values; nullopt when they are equal.
std::optional<std::string> FirstDifferingField(const nlohmann::ordered_json& now,
                                               const nlohmann::ordered_json& reference,
                                               const std::string& path = "");

}  // namespace korvanex
