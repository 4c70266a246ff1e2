// The record of one run: what the platform answered the game, call by call, in a compact stream.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/keyboard.h"

namespace korvanex {

// A record (or replay file) that cannot be used; the message says what is wrong.
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store file as the run found it at its start.
struct StoreSnapshot {
  enum class Kind : uint8_t { NoStore = 0, Absent = 1, Unreadable = 2, Contents = 3 };
  Kind What = Kind::NoStore;
  std::vector<uint8_t> Bytes;  // Contents

  bool operator==(const StoreSnapshot&) const = default;
};

// Store files beyond this size are kept only up to it (the real file is 400 bytes).
inline constexpr size_t StoreSnapshotLimit = 1 << 20;

// Takes the snapshot of the store file at `path` (NoStore for an empty path).
StoreSnapshot SnapshotStoreFile(const std::string& path);

// The part of a section's hash a checkpoint keeps.
inline constexpr uint32_t CheckpointHashMask = 0xFFFF;

// One answer or event of the stream.
enum class ReplayOp : uint8_t {
  Now = 1,         // NowMicros answered: Value is the delta from the reference (see ReplayCursor)
  Wait = 2,        // a WaitUntil call ended
  Idle = 3,        // an IdlePoll call ended
  Today = 4,       // Today answered: Value is year * 10000 + month * 100 + day
  GameBegins = 5,  // the game marked the begin of a game
  GameEnded = 6,   // ... and its end
  Checkpoint = 7,  // the state's section hashes at the first wait of a new tick (Value: tick)
  KeyDown = 16,    // A: key
  KeyDownTyped = 17,   // A: key, B: typed character
  KeyUp = 18,          // A: key
  TypeCharacter = 19,  // A: character
  SetFlags = 20,       // A: flags
};

struct ReplayEvent {
  ReplayOp Op = ReplayOp::Now;
  uint8_t A = 0;
  uint8_t B = 0;
  int64_t Value = 0;
  // Checkpoint: which sections changed since the last checkpoint (bit n for section n) and their
  // hashes (the low 16 bits, enough to see a state that goes another way), in section order.
  uint32_t Mask = 0;
  std::vector<uint32_t> Hashes;

  bool IsDelivery() const { return static_cast<uint8_t>(Op) >= 16; }
};

// The run's constant answers and the stream of the others.
struct ReplayBody {
  uint32_t Seed = 0;
  int64_t StartTimeOfDayMicros = 0;
  bool GraphicsAvailable = true;
  StoreSnapshot Store;
  // A body built by hand lists its events; a body read from a file keeps them encoded instead (a
  // few bytes each, decoded as they are played), so a long record never becomes millions of
  // records in memory.
  std::vector<ReplayEvent> Events;
  std::shared_ptr<const std::vector<uint8_t>> EventBytes;
};

// The most a clock reading may move in one step of a record (about eight years): an honest run
// never comes near it, and sums of such steps stay far from the limits of the arithmetic.
inline constexpr int64_t ReplayClockStepLimit = int64_t{1} << 48;

// Steps through encoded events one at a time, checking each as it is taken (ReplayError).
class ReplayEventReader {
 public:
  explicit ReplayEventReader(std::span<const uint8_t> bytes, size_t baseOffset = 0)
      : bytes_(bytes), baseOffset_(baseOffset) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  ReplayEvent Next();

 private:
  uint8_t Byte();
  uint64_t Unsigned();
  int64_t Signed();

  std::span<const uint8_t> bytes_;
  size_t baseOffset_ = 0;  // where the events begin in the body, for the messages
  size_t at_ = 0;
};

// A body's events, decoded (for tests and tools; playing back decodes as it goes).
std::vector<ReplayEvent> AllEvents(const ReplayBody& body);
// The body's events as encoded bytes, whichever way the body holds them.
std::shared_ptr<const std::vector<uint8_t>> EncodedEvents(const ReplayBody& body);

// The body as bytes (before compression) and back; Decode throws ReplayError on damage. The
// events may come already encoded (a recording keeps them so: a few bytes each).
std::vector<uint8_t> EncodeBody(const ReplayBody& body);
std::vector<uint8_t> EncodeBody(const ReplayBody& constants, std::span<const uint8_t> eventBytes);
void EncodeEvent(const ReplayEvent& event, std::vector<uint8_t>& out);
// A decoded body keeps its events encoded (see ReplayBody), every one of them checked.
ReplayBody DecodeBody(std::span<const uint8_t> bytes);
ReplayBody DecodeBody(std::vector<uint8_t>&& bytes);

// Encodes events as they happen, keeping the references the clock's deltas count from.
class ReplayWriter {
 public:
  void Now(int64_t answer);
  void WaitBegins(int64_t untilMicros) { waitTarget_ = untilMicros; }
  void Add(const ReplayEvent& event) { EncodeEvent(event, bytes_); }
  void Add(ReplayOp op, uint8_t a = 0, uint8_t b = 0);
  void AddEncoded(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t lastNow_ = 0;
  std::optional<int64_t> waitTarget_;
};

// The reference a Now delta counts from: the last answer, or the target of the wait since then
// when that lies later (a wait mostly returns right at its target).
inline int64_t NowReference(int64_t lastNow, std::optional<int64_t> waitTarget) {
  return waitTarget && *waitTarget > lastNow ? *waitTarget : lastNow;
}

}  // namespace korvanex
