// Writing and reading net messages: a four-byte head ("KN", version, type), then fixed fields.
#include "net/net_message.h"

#include <type_traits>

namespace korvanex {
namespace {

// Turns a NetMessage into bytes and back. EncodeNetMessage writes the head and lets the variant
// pick a Write overload; DecodeNetMessage checks the head, has Read rebuild the fields in the same
// order and accepts the result only if nothing ran short and nothing is left over. The type byte
// is the variant's index, so the case numbers in Read must follow the order of the variant's
// alternatives, and a Write must change together with its case. Writers cut lists and texts that
// are too long; readers refuse them.
constexpr uint8_t Magic0 = 'K';
constexpr uint8_t Magic1 = 'N';

class Writer {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void U64(uint64_t v) { Little(v, 8); }
  // One length byte, then the characters without an end mark; longer text is cut to
  // LongestNetText.
  void Text(const std::string& text) {
    const size_t length = std::min(text.size(), LongestNetText);
    U8(static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  }
  std::vector<uint8_t> bytes;

 private:
  // Lowest byte first on any machine: 0x1234 as two bytes is 34 12.
  void Little(uint64_t v, int count) {
    for (int k = 0; k < count; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
};

// Reads fields; any read past the end marks the message bad and gives zeros.
class Reader {
 public:
  // Keeps a view, not a copy, so the bytes must outlive the Reader.
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool Good() const { return good_; }
  bool AtEnd() const { return at_ == in_.size(); }
  uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  bool Flag() {
    const uint8_t v = U8();
    if (v > 1) good_ = false;
    return v == 1;
  }
  std::string Text() {
    const size_t length = U8();
    // Comparing with what is left, instead of adding to at_, can't overflow, since at_ never goes
    // past the end.
    if (length > LongestNetText || length > in_.size() - at_) {
      good_ = false;
      return {};
    }
    std::string text(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                     in_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
    at_ += length;
    return text;
  }
  std::vector<uint8_t> Bytes(size_t count) {
    if (count > in_.size() - at_) {
      good_ = false;
      return {};
    }
    std::vector<uint8_t> bytes(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                               in_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return bytes;
  }
  void Fail() { good_ = false; }

 private:
  uint64_t Little(int count) {
    if (static_cast<size_t>(count) > in_.size() - at_) {
      good_ = false;
      // Jumping to the end makes later number reads fail too, and good_ never turns true again, so
      // callers can read several fields and check once.
      at_ = in_.size();
      return 0;
    }
    uint64_t v = 0;
    // Each byte is widened first, since a shift by up to 56 bits wouldn't fit an int.
    for (int k = 0; k < count; ++k) v |= uint64_t{in_[at_++]} << (8 * k);
    return v;
  }
  std::span<const uint8_t> in_;
  size_t at_ = 0;
  bool good_ = true;
};

// DecodeNetMessage reads this message even from a peer of another version, so a changed layout
// here could cost that peer its explained refusal.
void Write(Writer& out, const NetHello& m) {
  out.Text(m.Program);
  out.U16(m.ReplayFormat);
  out.U8(m.Protocol);
}
void Write(Writer& out, const NetWelcome& m) {
  out.U8(m.Player);
  out.U8(m.Relay ? 1 : 0);
}
void Write(Writer& out, const NetRefuse& m) {
  out.U8(static_cast<uint8_t>(m.Why));
  out.Text(m.Text);
}
void Write(Writer& out, const NetStart& m) {
  out.U32(m.Seed);
  out.U64(static_cast<uint64_t>(m.StartTimeOfDayMicros));
  out.U16(m.Year);
  out.U8(m.Month);
  out.U8(m.Day);
  out.U8(m.InputDelay);
  out.U8(m.AdaptiveDelay ? 1 : 0);
  out.U8(m.StoreKind);
  const size_t length = std::min(m.Store.size(), LargestNetStoreBytes);
  // A two-byte count goes ahead of the bytes; Read refuses a count other than 0 unless StoreKind
  // is 3.
  out.U16(static_cast<uint16_t>(length));
  out.bytes.insert(out.bytes.end(), m.Store.begin(),
                   m.Store.begin() + static_cast<std::ptrdiff_t>(length));
}
void WriteEvents(Writer& out, const std::vector<NetKeyEvent>& events) {
  const size_t count = std::min(events.size(), MostKeyEventsPerTick);
  out.U8(static_cast<uint8_t>(count));
  for (size_t k = 0; k < count; ++k) {
    const NetKeyEvent& event = events[k];
    // The top bit of the operation byte tells whether a typed character follows: operation 1 with
    // one is 0x81 and the event takes three bytes, without one it is 0x01 and takes two.
    out.U8(static_cast<uint8_t>(static_cast<uint8_t>(event.What) | (event.HasTyped ? 0x80 : 0)));
    out.U8(event.Key);
    if (event.HasTyped) out.U8(event.Typed);
  }
}
void Write(Writer& out, const NetInput& m) {
  out.U8(m.Side);
  out.U32(m.Tick);
  WriteEvents(out, m.Events);
}
void Write(Writer& out, const NetRecentInputs& m) {
  out.U8(m.Side);
  // Only the first tick is numbered and the lists follow in order, so FirstTick 40 with three
  // lists stands for ticks 40, 41 and 42. A tick without keys still writes its count byte of 0,
  // which keeps the later ones in place.
  out.U32(m.FirstTick);
  const size_t count = std::min(m.Ticks.size(), MostRecentInputs);
  out.U8(static_cast<uint8_t>(count));
  for (size_t k = 0; k < count; ++k) WriteEvents(out, m.Ticks[k]);
}
void Write(Writer& out, const NetStateHash& m) {
  out.U8(m.Side);
  out.U32(m.Tick);
  out.U64(m.Hash);
}
void Write(Writer& out, const NetDesync& m) {
  out.U32(m.Tick);
}
// No fields: the four-byte head is the whole message.
void Write(Writer&, const NetPartnerReady&) {}
void Write(Writer&, const NetBye&) {}
void Write(Writer& out, const NetDelay& m) {
  out.U8(m.Ticks);
}

bool ValidSide(uint8_t side) {
  return side <= 1;
}

std::optional<std::vector<NetKeyEvent>> ReadEvents(Reader& in) {
  const uint8_t count = in.U8();
  if (count > MostKeyEventsPerTick) return std::nullopt;
  std::vector<NetKeyEvent> events;
  for (int k = 0; k < count && in.Good(); ++k) {
    NetKeyEvent event;
    const uint8_t op = in.U8();
    event.HasTyped = (op & 0x80) != 0;
    const uint8_t what = op & 0x7F;
    // Only operation 1 may carry a typed character, so 0x82 is refused, as is the 0 that a read
    // past the end gives.
    if (what < 1 || what > 3 || (event.HasTyped && what != 1)) return std::nullopt;
    event.What = static_cast<NetKeyEvent::Op>(what);
    event.Key = in.U8();
    if (event.HasTyped) event.Typed = in.U8();
    events.push_back(event);
  }
  return events;
}

std::optional<NetMessage> Read(Reader& in, uint8_t type) {
  switch (type) {
    case 0: {
      NetHello m;
      m.Program = in.Text();
      m.ReplayFormat = in.U16();
      m.Protocol = in.U8();
      return m;
    }
    case 1: {
      NetWelcome m;
      m.Player = in.U8();
      m.Relay = in.Flag();
      if (m.Player != 1 && m.Player != 2) return std::nullopt;
      return m;
    }
    case 2: {
      NetRefuse m;
      const uint8_t why = in.U8();
      if (why < 1 || why > 3) return std::nullopt;
      m.Why = static_cast<NetRefuse::Reason>(why);
      m.Text = in.Text();
      return m;
    }
    case 3: {
      NetStart m;
      m.Seed = in.U32();
      m.StartTimeOfDayMicros = static_cast<int64_t>(in.U64());
      m.Year = in.U16();
      m.Month = in.U8();
      m.Day = in.U8();
      m.InputDelay = in.U8();
      m.AdaptiveDelay = in.Flag();
      m.StoreKind = in.U8();
      const uint16_t length = in.U16();
      if (length > LargestNetStoreBytes) return std::nullopt;
      m.Store = in.Bytes(length);
      // The time must lie within one day, below 86,400,000,000 microseconds. It can come out
      // negative because it travels unsigned and is cast back.
      if (m.StartTimeOfDayMicros < 0 || m.StartTimeOfDayMicros >= int64_t{86400} * 1000000 ||
          m.Year < 1900 || m.Year > 2155 || m.Month < 1 || m.Month > 12 || m.Day < 1 ||
          m.Day > 31 || m.InputDelay < 1 || m.InputDelay > 18 || m.StoreKind > 3 ||
          (m.StoreKind != 3 && length != 0)) {
        return std::nullopt;
      }
      return m;
    }
    case 4: {
      NetInput m;
      m.Side = in.U8();
      m.Tick = in.U32();
      if (!ValidSide(m.Side)) return std::nullopt;
      auto events = ReadEvents(in);
      if (!events) return std::nullopt;
      m.Events = std::move(*events);
      return m;
    }
    case 5: {
      NetStateHash m;
      m.Side = in.U8();
      m.Tick = in.U32();
      m.Hash = in.U64();
      if (!ValidSide(m.Side)) return std::nullopt;
      return m;
    }
    case 6: {
      NetDesync m;
      m.Tick = in.U32();
      return m;
    }
    case 7:
      return NetPartnerReady{};
    case 8:
      return NetBye{};
    case 9: {
      NetDelay m;
      m.Ticks = in.U8();
      if (m.Ticks < 1 || m.Ticks > 18) return std::nullopt;
      return m;
    }
    case 10: {
      NetRecentInputs m;
      m.Side = in.U8();
      m.FirstTick = in.U32();
      const uint8_t count = in.U8();
      // Checked before the loop so that a bad count builds no lists.
      if (!ValidSide(m.Side) || count > MostRecentInputs) return std::nullopt;
      for (int k = 0; k < count && in.Good(); ++k) {
        auto events = ReadEvents(in);
        if (!events) return std::nullopt;
        m.Ticks.push_back(std::move(*events));
      }
      return m;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<uint8_t> EncodeNetMessage(const NetMessage& message) {
  Writer out;
  out.U8(Magic0);
  out.U8(Magic1);
  out.U8(NetProtocolVersion);
  out.U8(static_cast<uint8_t>(message.index()));
  // A new alternative without a Write overload fails to compile here.
  std::visit([&out](const auto& m) { Write(out, m); }, message);
  // A plain return would copy the member, so it is moved out.
  return std::move(out.bytes);
}

std::optional<NetMessage> DecodeNetMessage(std::span<const uint8_t> bytes) {
  // The head is indexed right below, so four bytes have to be there.
  if (bytes.size() < 4 || bytes.size() > LargestNetMessage) return std::nullopt;
  if (bytes[0] != Magic0 || bytes[1] != Magic1) return std::nullopt;
  const uint8_t version = bytes[2];
  const uint8_t type = bytes[3];
  // A peer of another version is still heard saying hello, so that it can be told why it is
  // refused; nothing else of it is read.
  if (version != NetProtocolVersion && type != 0) return std::nullopt;
  Reader in(bytes.subspan(4));
  std::optional<NetMessage> message = Read(in, type);
  // A short message can still yield a value with zeros in it, which Good rejects. AtEnd refuses
  // extra bytes: a NetDelay is exactly five bytes, and a sixth makes it invalid.
  if (!message || !in.Good() || !in.AtEnd()) return std::nullopt;
  return message;
}

}  // namespace korvanex
