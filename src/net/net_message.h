// The messages two net peers and a relay exchange: a small versioned format, bounded and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace korvanex {

// The version of this message format; a peer speaking another one is refused.
inline constexpr uint8_t NetProtocolVersion = 1;
// No message is longer than this; a longer one is dropped unread.
inline constexpr size_t LargestNetMessage = 2048;
// At most this many key events take effect for one side in one tick.
inline constexpr size_t MostKeyEventsPerTick = 48;
// A store file larger than this does not travel: the net game then plays as if it were unreadable.
inline constexpr size_t LargestNetStoreBytes = 1024;
// The longest version text and refusal text.
inline constexpr size_t LongestNetText = 200;

// One key event of one side, as its keyboard made it.
struct NetKeyEvent {
  enum class Op : uint8_t { Down = 1, Up = 2, Char = 3 };
  Op What = Op::Down;
  uint8_t Key = 0;    // Down, Up: the physical key; Char: the code page 437 character
  uint8_t Typed = 0;  // Down: the character the desktop's layout typed, when HasTyped
  bool HasTyped = false;
  bool operator==(const NetKeyEvent&) const = default;
};

// A peer introduces itself: what it runs and what it wants.
struct NetHello {
  std::string Program;
  uint16_t ReplayFormat = 0;
  uint8_t Protocol = NetProtocolVersion;
  bool operator==(const NetHello&) const = default;
};
// The answer to a hello that is taken: the player the peer is (1 or 2), and whether a relay
// stands between the players.
struct NetWelcome {
  uint8_t Player = 2;
  bool Relay = false;
  bool operator==(const NetWelcome&) const = default;
};
// A hello that is not taken, or a game that ends: why, for both sides' messages.
struct NetRefuse {
  enum class Reason : uint8_t { Version = 1, Full = 2, Malformed = 3 };
  Reason Why = Reason::Full;
  std::string Text;
  bool operator==(const NetRefuse&) const = default;
};
// Player 1's start: what both programs begin from.
struct NetStart {
  uint32_t Seed = 1;
  int64_t StartTimeOfDayMicros = 0;
  uint16_t Year = 2026;
  uint8_t Month = 1;
  uint8_t Day = 1;
  uint8_t InputDelay = 2;  // ticks; the first delay when it adapts
  bool AdaptiveDelay = false;
  uint8_t StoreKind = 0;  // StoreSnapshot::Kind
  std::vector<uint8_t> Store;
  bool operator==(const NetStart&) const = default;
};
// One side's key events that take effect at Tick (every tick is sent, in order, once).
struct NetInput {
  uint8_t Side = 0;  // 0 player 1, 1 player 2
  uint32_t Tick = 0;
  std::vector<NetKeyEvent> Events;
  bool operator==(const NetInput&) const = default;
};
// One side's hash of the game's records as the tick began.
struct NetStateHash {
  uint8_t Side = 0;
  uint32_t Tick = 0;
  uint64_t Hash = 0;
  bool operator==(const NetStateHash&) const = default;
};
// The sender saw the games differ first at Tick.
struct NetDesync {
  uint32_t Tick = 0;
  bool operator==(const NetDesync&) const = default;
};
// The relay tells player 1 that player 2 is there: the start may go out.
struct NetPartnerReady {
  bool operator==(const NetPartnerReady&) const = default;
};
// The sender's program has ended (normally, after its last input went out).
struct NetBye {
  bool operator==(const NetBye&) const = default;
};
// Copies of one side's last inputs (FirstTick and the ticks after it), sent unreliably beside the
// reliable inputs, so that a lost datagram holds nothing up until it is sent again.
inline constexpr size_t MostRecentInputs = 4;
struct NetRecentInputs {
  uint8_t Side = 0;
  uint32_t FirstTick = 0;
  std::vector<std::vector<NetKeyEvent>> Ticks;
  bool operator==(const NetRecentInputs&) const = default;
};
// Player 1 sets the input delay from the round trip it measured.
struct NetDelay {
  uint8_t Ticks = 2;
  bool operator==(const NetDelay&) const = default;
};

using NetMessage = std::variant<NetHello, NetWelcome, NetRefuse, NetStart, NetInput, NetStateHash,
                                NetDesync, NetPartnerReady, NetBye, NetDelay, NetRecentInputs>;

std::vector<uint8_t> EncodeNetMessage(const NetMessage& message);
// The message the bytes hold, or nullopt for anything unknown, malformed, too long or with bytes
// left over.
std::optional<NetMessage> DecodeNetMessage(std::span<const uint8_t> bytes);

}  // namespace korvanex
