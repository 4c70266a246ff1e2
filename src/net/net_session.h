// One net game's exchange: the handshake, both sides' inputs tick by tick, and the state hashes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/net_link.h"
#include "net/net_message.h"
#include "pc/host.h"
#include "replay/replay_record.h"

namespace korvanex {

// Why a net game ended before its program did; thrown out of the session (and so out of the
// game's host calls).
struct NetGameOver {
  enum class Kind { PeerLost, PeerLeft, Desync, Refused, NobodyCame };
  Kind What = Kind::PeerLost;
  int64_t Tick = -1;
  std::string English;  // for standard error
  std::string German;   // for the screen
};

// What this side says of itself in the handshake.
NetHello OwnHello();
// Whether two hellos may play together, and if not the line naming both versions.
std::optional<std::string> VersionMismatch(const NetHello& ours, const NetHello& theirs);

// The state of the connection, for the front end's status display.
struct NetStatus {
  bool Waiting = false;  // for the other player to come
  bool Stalled = false;  // the game waits for the other side's input
  uint32_t RoundTripMillis = 0;
  uint8_t InputDelay = 0;
};

class NetSession {
 public:
  struct Hooks {
    // Called about every 20 ms while the session waits (a window keeps itself alive); it may
    // throw to give up.
    std::function<void(const NetStatus&)> Idle;
    // How long player 1 waits for a joiner (nullopt: as long as it takes).
    std::optional<int> JoinerWaitMillis;
    // What this side says of itself (tests pretend to be another version).
    NetHello Hello = OwnHello();
  };

  // Player 1 listening on the port for its joiner; returns when the joiner has the start.
  static NetSession HostGame(uint16_t port, const NetStart& start, Hooks hooks);
  // Joins a host or a relay; the first player of a relay makes the start with `makeStart`.
  static NetSession JoinGame(const NetAddress& address, const std::function<NetStart()>& makeStart,
                             Hooks hooks);
  // The relay's session of one game, between its two players (peer numbers of the link).
  static NetSession RelayGame(NetLink& link, int firstPlayerPeer, int secondPlayerPeer,
                              const NetStart& start, Hooks hooks);

  NetSession(NetSession&&) noexcept;
  NetSession& operator=(NetSession&&) noexcept;
  ~NetSession();

  // 0 for player 1, 1 for player 2, -1 for the relay, which plays no side.
  int LocalSide() const { return localSide_; }
  bool ThroughRelay() const { return relayBetween_; }
  const NetStart& Start() const { return start_; }
  // The delay this side gives its input now, in ticks.
  uint8_t InputDelay() const { return delay_; }

  // This side's events that take effect at `tick` (each tick once, in order).
  void SendLocal(uint32_t tick, std::vector<NetKeyEvent> events);
  // Sends this side's last inputs unreliably once more (between two ticks, so that a datagram
  // lost is made good before the next tick's goes out).
  void ResendRecent();
  // Waits until both sides' events for the tick are here; throws NetGameOver when they cannot
  // come.
  void WaitForTick(uint32_t tick);
  // The events of a side for a tick that WaitForTick saw complete (given once).
  std::vector<NetKeyEvent> Take(int side, uint32_t tick);
  // This side's hash of the state as the tick began; a difference to the other side's throws
  // NetGameOver (Desync) after telling the other side.
  void OwnHash(uint32_t tick, uint64_t hash);
  // Handles what has arrived, waiting up to timeoutMillis for it.
  void Pump(int timeoutMillis);
  // The program ended: tells the other side and lets what is queued go out (a second at most).
  void Finish();

  NetStatus Status() const;
  // Figures for benchmarks and the closing lines.
  struct Figures {
    uint64_t MessagesDropped = 0;
    int64_t LongestStallMicros = 0;
    int64_t StallsOver100Ms = 0;
    uint64_t BytesSent = 0;
    uint64_t BytesReceived = 0;
    uint32_t HashesCompared = 0;
  };
  Figures TakeFigures() const;

 private:
  NetSession() = default;
  NetLink& Link() { return owned_ ? *owned_ : *link_; }
  const NetLink& Link() const { return owned_ ? *owned_ : *link_; }
  void Handle(const NetLinkEvent& event);
  void HandleMessage(int peer, const NetMessage& message);
  int SideOfPeer(int peer) const;
  void SendTo(int peer, const NetMessage& message);
  void SendToOthers(int fromSide, const NetMessage& message);
  // Sends a side's input for a tick to the others: reliably, and with the side's last few inputs
  // unreliably beside it.
  void Publish(int side, uint32_t tick, const std::vector<NetKeyEvent>& events);
  void SendRecent(int side);
  // Takes in a side's input for a tick, whichever way it came; a relay passes the ticks on that
  // are complete now.
  void Accept(int side, uint32_t tick, const std::vector<NetKeyEvent>& events);
  void CompareHashes(uint32_t tick);
  [[noreturn]] void Desynced(uint32_t tick, bool tellOthers);
  void AdaptDelay();

  std::optional<NetLink> owned_;
  NetLink* link_ = nullptr;
  Hooks hooks_;
  int localSide_ = 0;
  bool relayBetween_ = false;
  // The peer number of each side's connection (-1: this side, or none).
  int peerOfSide_[2] = {-1, -1};
  NetStart start_;
  uint8_t delay_ = 2;
  std::map<uint32_t, std::vector<NetKeyEvent>> inputs_[2];
  uint32_t nextInput_[2] = {0, 0};  // the first tick of each side whose input is not here
  // Each side's last inputs as sent or passed on, the oldest first, and the tick of the oldest.
  std::vector<std::vector<NetKeyEvent>> recent_[2];
  uint32_t recentFirst_[2] = {0, 0};
  // Hashes by tick: index 0 and 1 the sides', 2 this program's own.
  std::map<uint32_t, uint64_t> hashes_[3];
  bool sideGone_[2] = {false, false};
  bool sideLeft_[2] = {false, false};
  int64_t lastHeardMicros_ = 0;
  bool stalled_ = false;
  int64_t lastDelayCheckMicros_ = 0;
  Figures figures_;
};

// Player 1's start: the program's seed, time of day and date, its store file as it is now (one
// too large to travel counts as unreadable), and the delay (nullopt: it adapts, from 2 ticks).
NetStart MakeNetStart(uint32_t seed, int64_t startTimeOfDayMicros, CalendarDate today,
                      const std::string& storeFile, std::optional<int> inputDelay);
// The store file as the start describes it, for the scratch copy and the replay.
StoreSnapshot StoreSnapshotOf(const NetStart& start);

// The input delay for a round trip: one tick up to about 60 ms, one more for each 55 ms beyond.
uint8_t InputDelayForRoundTrip(uint32_t roundTripMillis);

}  // namespace korvanex
