// Writing state traces and finding the first field where a state differs from its reference.
#include "headless/state_trace.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "inspection/state_dump.h"
#include "store/atomic_file.h"

namespace korvanex {

// Writes a run's states as one JSON line a tick, and compares a later run with such a trace. Both
// classes are driven through At with the current tick and ignore a tick no higher than the last
// one, so several waits within a tick count once. The reference is loaded and checked whole at
// construction, then walked with a single index in step with the run until the first difference is
// stored. FirstDifferingField descends two states together to name the place where they part.
void StateTraceWriter::At(int64_t tick) {
  if (tick <= lastTick_) return;
  lastTick_ = tick;
  text_ += StateDump(tick).dump();
  text_ += '\n';
}

StateTraceReference::StateTraceReference(const std::filesystem::path& file) {
  // A plain file only, never waited on, and no larger than a long game's trace.
  std::vector<uint8_t> bytes;
  if (const auto failure = ReadWholeFile(file, bytes, StateTraceReferenceLimit)) {
    throw std::runtime_error(
        "cannot read the reference '" + file.string() + "' (" +
        (failure->Number == EFBIG
             ? "larger than " + std::to_string(StateTraceReferenceLimit >> 20) + " MB"
             : failure->Message().substr(file.string().size() + 2)) +
        ")");
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Without a line end, `end` is npos and substr takes the rest, so an unfinished last line is
    // read too. A final line end leaves nothing to parse, but an empty line elsewhere is refused.
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // Parsing without exceptions gives a discarded value, so the error can name the file and line.
    // The tick's type is checked here because At later reads it without a test.
    auto state = nlohmann::ordered_json::parse(line, nullptr, false);
    if (state.is_discarded() || !state.is_object() || !state.contains("tick") ||
        !state["tick"].is_number_integer()) {
      throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                               ": not a state of a trace");
    }
    states_.push_back(std::move(state));
  }
}

// Run and reference must have the same ticks, not just equal states. With reference ticks 1, 2, 4,
// a run going from 1 to 4 fails at 2, which it skipped, and a run reaching 3 fails there because
// the next reference state is 4. Once a difference is stored, later calls do nothing.
void StateTraceReference::At(int64_t tick) {
  if (tick <= lastTick_ || difference_) return;
  lastTick_ = tick;
  while (next_ < states_.size() && states_[next_]["tick"].get<int64_t>() < tick) {
    difference_ = "tick " + std::to_string(states_[next_]["tick"].get<int64_t>()) +
                  ": the reference has a state there, the replay none";
    return;
  }
  if (next_ >= states_.size()) {
    difference_ = "tick " + std::to_string(tick) + ": the reference ends before it";
    return;
  }
  if (states_[next_]["tick"].get<int64_t>() > tick) {
    difference_ = "tick " + std::to_string(tick) + ": the reference has no state there";
    return;
  }
  if (const auto field = FirstDifferingField(StateDump(tick), states_[next_])) {
    difference_ = "tick " + std::to_string(tick) + ": " + *field;
  }
  ++next_;
}

std::optional<std::string> FirstDifferingField(const nlohmann::ordered_json& now,
                                               const nlohmann::ordered_json& reference,
                                               const std::string& path) {
  if (now.type() == reference.type() && now.is_object()) {
    // Fields follow the reference's order; fields that only the current state has are looked for
    // after all of these match.
    for (const auto& [key, value] : reference.items()) {
      const std::string here = path.empty() ? key : path + "." + key;
      if (!now.contains(key)) return here + " is missing, the reference has " + value.dump();
      if (auto field = FirstDifferingField(now[key], value, here)) return field;
    }
    for (const auto& [key, value] : now.items()) {
      if (!reference.contains(key)) {
        return (path.empty() ? key : path + "." + key) + " is " + value.dump() +
               ", the reference has none";
      }
    }
    return std::nullopt;
  }
  if (now.type() == reference.type() && now.is_array()) {
    // Shared items are compared before the lengths: [1,2] against [1,3,4] reports item [1], not
    // the count.
    const size_t common = std::min(now.size(), reference.size());
    for (size_t i = 0; i < common; ++i) {
      if (auto field =
              FirstDifferingField(now[i], reference[i], path + "[" + std::to_string(i) + "]")) {
        return field;
      }
    }
    if (now.size() != reference.size()) {
      return path + " has " + std::to_string(now.size()) + " items, the reference " +
             std::to_string(reference.size());
    }
    return std::nullopt;
  }
  // Reached by plain values and by mismatched types. Numbers compare by value here, so a signed 5
  // equals the unsigned 5 that parsing yields.
  if (now == reference) return std::nullopt;
  return (path.empty() ? std::string("the state") : path) + " is " + now.dump() +
         ", the reference has " + reference.dump();
}

}  // namespace korvanex
