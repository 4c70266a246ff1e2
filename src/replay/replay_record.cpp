// The record's byte stream: little-endian varints, one opcode an event, bounds checked on reading.
#include "replay/replay_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace korvanex {
namespace {

// Turns a run's record into bytes and back, and captures the store file the run began with. Events
// are appended in the order they happen, and the encoded stream is put behind a header holding the
// seed, start time, graphics flag and store snapshot. Decoding reads that header in the same
// order, steps through each event once to check it, then keeps the event bytes encoded for later
// stepping. Nothing in the stream gives an event's length, so the encoder and the event reader
// must agree exactly on what follows each opcode.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Byte(uint8_t b) { out_.push_back(b); }
  // Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02.
  // Zero still takes one byte.
  void Unsigned(uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3.
  void Signed(int64_t v) {
    Unsigned((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
  }
  void Word(uint32_t v) {
    for (int k = 0; k < 4; ++k) out_.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void Bytes(std::span<const uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }

 private:
  std::vector<uint8_t>& out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}
  bool AtEnd() const { return at_ == in_.size(); }
  size_t Offset() const { return at_; }
  uint8_t Byte() {
    if (at_ >= in_.size())
      throw ReplayError("the record is cut off at byte " + std::to_string(at_));
    return in_[at_++];
  }
  // Ten bytes at most, since the shift runs from 0 to 63 in sevens; a tenth byte that still has
  // its top bit set is refused.
  uint64_t Unsigned() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = Byte();
      v |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) return v;
    }
    throw ReplayError("a number in the record is too long at byte " + std::to_string(at_));
  }
  // Undoes the sign folding: 3 gives 1 with an odd bit, and 1 xor all ones is -2.
  int64_t Signed() {
    const uint64_t v = Unsigned();
    return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
  }
  uint32_t Word() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t{Byte()} << (8 * k);
    return v;
  }
  std::vector<uint8_t> Bytes(uint64_t count) {
    // Compared with what is left rather than by adding to at_, which a huge count could wrap
    // around. at_ never passes the end, so the subtraction cannot wrap either.
    if (count > in_.size() - at_) {
      throw ReplayError("the record is cut off at byte " + std::to_string(in_.size()));
    }
    std::vector<uint8_t> bytes(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                               in_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return bytes;
  }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// One section for each bit of ReplayEvent::Mask, so this cannot grow without widening that field.
constexpr int MaxCheckpointSections = 32;

}  // namespace

StoreSnapshot SnapshotStoreFile(const std::string& path) {
  StoreSnapshot snapshot;
  if (path.empty()) return snapshot;
  std::error_code error;
  // Looks at the link itself, so a link to nothing counts as present and ends up Unreadable, not
  // Absent.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    snapshot.What = StoreSnapshot::Kind::Absent;
    return snapshot;
  }
  // Stands for every early return below; Contents replaces it only once the whole read has
  // succeeded, so a partial read is never passed on.
  snapshot.What = StoreSnapshot::Kind::Unreadable;
  // O_NONBLOCK keeps the open from hanging on a pipe without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. The check for a regular file comes after, on the
  // open descriptor, so it judges the very file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return snapshot;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return snapshot;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return snapshot;
    }
    if (n == 0 || bytes.size() >= StoreSnapshotLimit) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  // Short reads can leave the size just under the limit before a full buffer is added, so the
  // excess is cut here.
  if (bytes.size() > StoreSnapshotLimit) bytes.resize(StoreSnapshotLimit);
  snapshot.What = StoreSnapshot::Kind::Contents;
  snapshot.Bytes = std::move(bytes);
  return snapshot;
}

// Writes the distance from the expected time, not the time itself. With a last answer of 1000 and
// a wait until 5000, an answer of 5003 is stored as 3, one byte instead of two for 4003. The
// target serves one reading only, so whoever decodes must drop it at the same point or all later
// times shift.
void ReplayWriter::Now(int64_t answer) {
  ByteWriter out(bytes_);
  out.Byte(static_cast<uint8_t>(ReplayOp::Now));
  out.Signed(answer - NowReference(lastNow_, waitTarget_));
  lastNow_ = answer;
  waitTarget_.reset();
}

// Suits events whose payload is at most A and B. Value and Mask stay 0, and the clock reference is
// not touched, so clock answers go through Now instead.
void ReplayWriter::Add(ReplayOp op, uint8_t a, uint8_t b) {
  ReplayEvent event;
  event.Op = op;
  event.A = a;
  event.B = b;
  EncodeEvent(event, bytes_);
}

// The field order here is the format: DecodeBody reads the same fields in the same order. The
// events carry no length and simply run to the end, so nothing can follow them.
std::vector<uint8_t> EncodeBody(const ReplayBody& constants, std::span<const uint8_t> eventBytes) {
  std::vector<uint8_t> bytes;
  bytes.reserve(eventBytes.size() + constants.Store.Bytes.size() + 32);
  ByteWriter out(bytes);
  out.Word(constants.Seed);
  out.Signed(constants.StartTimeOfDayMicros);
  out.Byte(constants.GraphicsAvailable ? 1 : 0);
  out.Byte(static_cast<uint8_t>(constants.Store.What));
  out.Unsigned(constants.Store.Bytes.size());
  out.Bytes(constants.Store.Bytes);
  out.Bytes(eventBytes);
  return bytes;
}

std::vector<uint8_t> EncodeBody(const ReplayBody& body) {
  // The temporary shared pointer lives until the call returns, which keeps the viewed bytes valid.
  return EncodeBody(body, *EncodedEvents(body));
}

void EncodeEvent(const ReplayEvent& event, std::vector<uint8_t>& bytes) {
  ByteWriter out(bytes);
  {
    out.Byte(static_cast<uint8_t>(event.Op));
    switch (event.Op) {
      case ReplayOp::Now:
      case ReplayOp::Today:
        out.Signed(event.Value);
        break;
      case ReplayOp::Checkpoint:
        out.Signed(event.Value);
        out.Unsigned(event.Mask);
        // No count is written: the reader expects one hash for each set bit of Mask, lowest
        // section first. A mismatch would make it take hash bytes for opcodes.
        for (const uint32_t hash : event.Hashes) {
          out.Byte(static_cast<uint8_t>(hash));
          out.Byte(static_cast<uint8_t>(hash >> 8));
        }
        break;
      case ReplayOp::KeyDownTyped:
        out.Byte(event.A);
        out.Byte(event.B);
        break;
      case ReplayOp::KeyDown:
      case ReplayOp::KeyUp:
      case ReplayOp::TypeCharacter:
      case ReplayOp::SetFlags:
        out.Byte(event.A);
        break;
      case ReplayOp::Wait:
      case ReplayOp::Idle:
      case ReplayOp::GameBegins:
      case ReplayOp::GameEnded:
        break;
    }
  }
}

uint8_t ReplayEventReader::Byte() {
  if (at_ >= bytes_.size()) {
    throw ReplayError("the record is cut off at byte " + std::to_string(baseOffset_ + at_));
  }
  return bytes_[at_++];
}

uint64_t ReplayEventReader::Unsigned() {
  uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t b = Byte();
    v |= uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return v;
  }
  throw ReplayError("a number in the record is too long at byte " +
                    std::to_string(baseOffset_ + at_));
}

int64_t ReplayEventReader::Signed() {
  const uint64_t v = Unsigned();
  return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

ReplayEvent ReplayEventReader::Next() {
  // Taken before the opcode is read, so the messages point at the start of the event, counted from
  // the start of the body.
  const size_t offset = baseOffset_ + at_;
  ReplayEvent event;
  const uint8_t op = Byte();
  event.Op = static_cast<ReplayOp>(op);
  switch (event.Op) {
    case ReplayOp::Now:
      event.Value = Signed();
      // Value is still a delta here; turning it into a time needs NowReference and the readings
      // before it.
      if (event.Value > ReplayClockStepLimit || event.Value < -ReplayClockStepLimit) {
        throw ReplayError("a clock reading in the record jumps too far at byte " +
                          std::to_string(offset));
      }
      break;
    case ReplayOp::Today: {
      event.Value = Signed();
      const int64_t month = event.Value / 100 % 100;
      const int64_t day = event.Value % 100;
      if (event.Value < 0 || event.Value > 99991231 || month < 1 || month > 12 || day < 1 ||
          day > 31) {
        throw ReplayError("a date in the record is impossible at byte " + std::to_string(offset));
      }
      break;
    }
    case ReplayOp::Checkpoint: {
      event.Value = Signed();
      const uint64_t mask = Unsigned();
      // Tested on the 64-bit value, before the narrowing below would silently drop the high bits.
      if (mask >> MaxCheckpointSections) {
        throw ReplayError("a checkpoint names unknown sections at byte " + std::to_string(offset));
      }
      event.Mask = static_cast<uint32_t>(mask);
      for (int section = 0; section < MaxCheckpointSections; ++section) {
        if (event.Mask & (1u << section)) {
          // The low byte is read in a statement of its own because the operands of | have no fixed
          // order of evaluation.
          const uint32_t low = Byte();
          event.Hashes.push_back(low | uint32_t{Byte()} << 8);
        }
      }
      break;
    }
    case ReplayOp::KeyDownTyped:
      event.A = Byte();
      event.B = Byte();
      break;
    case ReplayOp::KeyDown:
    case ReplayOp::KeyUp:
    case ReplayOp::TypeCharacter:
    case ReplayOp::SetFlags:
      event.A = Byte();
      break;
    case ReplayOp::Wait:
    case ReplayOp::Idle:
    case ReplayOp::GameBegins:
    case ReplayOp::GameEnded:
      break;
    default:
      throw ReplayError("unknown event " + std::to_string(op) + " in the record at byte " +
                        std::to_string(offset));
  }
  return event;
}

// Encoded bytes win over the Events list when a body has both, here as in EncodedEvents.
std::vector<ReplayEvent> AllEvents(const ReplayBody& body) {
  if (!body.EventBytes) return body.Events;
  std::vector<ReplayEvent> events;
  for (ReplayEventReader reader(*body.EventBytes); !reader.AtEnd();) {
    events.push_back(reader.Next());
  }
  return events;
}

std::shared_ptr<const std::vector<uint8_t>> EncodedEvents(const ReplayBody& body) {
  // Shares the body's buffer without copying it.
  if (body.EventBytes) return body.EventBytes;
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  for (const ReplayEvent& event : body.Events) EncodeEvent(event, *bytes);
  return bytes;
}

ReplayBody DecodeBody(std::span<const uint8_t> bytes) {
  return DecodeBody(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Takes over the buffer, which ends up as the body's EventBytes, while Events stays empty. Throws
// ReplayError at the first field or event that does not hold up.
ReplayBody DecodeBody(std::vector<uint8_t>&& bytes) {
  ByteReader in(bytes);
  ReplayBody body;
  body.Seed = in.Word();
  body.StartTimeOfDayMicros = in.Signed();
  // Microseconds since midnight, so 86,400,000,000 itself is already refused.
  if (body.StartTimeOfDayMicros < 0 || body.StartTimeOfDayMicros >= int64_t{86400} * 1000000) {
    throw ReplayError("the start time of day is out of range");
  }
  const uint8_t graphics = in.Byte();
  if (graphics > 1) throw ReplayError("the record's graphics flag is neither 0 nor 1");
  body.GraphicsAvailable = graphics == 1;
  const uint8_t kind = in.Byte();
  // Relies on the kinds being numbered without gaps and Contents being the last.
  if (kind > static_cast<uint8_t>(StoreSnapshot::Kind::Contents)) {
    throw ReplayError("the record's store kind " + std::to_string(kind) + " is unknown");
  }
  body.Store.What = static_cast<StoreSnapshot::Kind>(kind);
  const uint64_t storeLength = in.Unsigned();
  // Checked before the bytes are copied. SnapshotStoreFile cuts to the same limit, so its
  // snapshots pass.
  if (storeLength > StoreSnapshotLimit) throw ReplayError("the record's store file is too long");
  body.Store.Bytes = in.Bytes(storeLength);
  // Every event is checked now, so a damaged record is refused before it is played; the events
  // stay encoded, in the body's own buffer.
  const size_t eventsBegin = in.Offset();
  for (ReplayEventReader reader(std::span<const uint8_t>(bytes).subspan(eventsBegin), eventsBegin);
       !reader.AtEnd();) {
    reader.Next();
  }
  // Only after the checking loop, whose reader views this buffer. Removing the header in place
  // leaves the events at offset 0 without a second buffer; the store's bytes were copied out
  // above.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(eventsBegin));
  body.EventBytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return body;
}

}  // namespace korvanex
