// The exchange of a net game: a handshake with the version check, then inputs and hashes.
#include "net/net_session.h"

#include <algorithm>
#include <chrono>

#include "replay/replay_file.h"

namespace korvanex {
namespace {

// Microseconds from a clock that never runs backwards, so the deadlines and silence limits built
// on differences hold even when the wall clock is set anew. A single value on its own means
// nothing.
int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A side the game waits for and hears nothing from for this long is given up (ENet gives up on
// its own sooner).
constexpr int64_t SilenceLimitMicros = 9'000'000;
// A joiner waits this long for the host's answers.
constexpr int64_t AnswerLimitMicros = 10'000'000;
// A wait longer than this is a stall the front end shows.
constexpr int64_t StallMicros = 100'000;
// Hashes and inputs older than this many ticks are forgotten.
constexpr uint32_t KeptTicks = 2000;
// Inputs further ahead of the game than this are not taken.
constexpr uint32_t AheadTicks = 256;
// Player 1 looks at the round trip this often when the delay adapts.
constexpr int64_t DelayCheckMicros = 2'000'000;
// The longest one handshake turn waits in Service before the Idle hook gets its turn. WaitForTick
// waits a quarter of it, 5 ms, so that a late input is picked up sooner.
constexpr int IdleMillis = 20;

std::string Describe(const NetHello& hello) {
  return "korvanex " + hello.Program + " (replay format " + std::to_string(hello.ReplayFormat) +
         ", net protocol " + std::to_string(hello.Protocol) + ")";
}

// Endings that belong to no tick, such as a failed handshake, leave the tick at -1.
NetGameOver Over(NetGameOver::Kind kind, std::string english, std::string german,
                 int64_t tick = -1) {
  return NetGameOver{kind, tick, std::move(english), std::move(german)};
}

}  // namespace

NetHello OwnHello() {
  return NetHello{ProgramVersion, static_cast<uint16_t>(ReplayFormatVersion), NetProtocolVersion};
}

// Equality covers program version, replay format and protocol alike, so a difference in any one of
// them is a mismatch. Our side is named first in the line.
std::optional<std::string> VersionMismatch(const NetHello& ours, const NetHello& theirs) {
  if (ours == theirs) return std::nullopt;
  return "this side runs " + Describe(ours) + ", the other side " + Describe(theirs);
}

NetStart MakeNetStart(uint32_t seed, int64_t startTimeOfDayMicros, CalendarDate today,
                      const std::string& storeFile, std::optional<int> inputDelay) {
  NetStart start;
  start.Seed = seed;
  start.StartTimeOfDayMicros = startTimeOfDayMicros;
  start.Year = static_cast<uint16_t>(today.Year);
  start.Month = static_cast<uint8_t>(today.Month);
  start.Day = static_cast<uint8_t>(today.Day);
  // No given delay means an adaptive one: the game begins at 2 ticks and AdaptDelay moves it
  // later. A given delay stays fixed and must fit in a byte, since the cast would cut a larger
  // one.
  start.AdaptiveDelay = !inputDelay;
  start.InputDelay = static_cast<uint8_t>(inputDelay.value_or(2));
  const StoreSnapshot store = SnapshotStoreFile(storeFile);
  start.StoreKind = static_cast<uint8_t>(store.What);
  if (store.What == StoreSnapshot::Kind::Contents) {
    if (store.Bytes.size() <= LargestNetStoreBytes) {
      start.Store = store.Bytes;
    } else {
      // A store of 1024 bytes still travels, one of 1025 does not. Store then stays empty and the
      // kind says unreadable, so a program that takes its store from the start sees the same state
      // whichever side it is on.
      start.StoreKind = static_cast<uint8_t>(StoreSnapshot::Kind::Unreadable);
    }
  }
  return start;
}

StoreSnapshot StoreSnapshotOf(const NetStart& start) {
  StoreSnapshot snapshot;
  snapshot.What = static_cast<StoreSnapshot::Kind>(start.StoreKind);
  snapshot.Bytes = start.Store;
  return snapshot;
}

// Adding 54 before dividing by 55 rounds up, so each begun step of 55 ms costs a whole tick. 60 ms
// gives 1, 61 and 115 ms give 2, 116 ms gives 3, and from 941 ms on it stays at 18. The early
// return also keeps the unsigned subtraction from wrapping.
uint8_t InputDelayForRoundTrip(uint32_t roundTripMillis) {
  if (roundTripMillis <= 60) return 1;
  return static_cast<uint8_t>(std::min<uint32_t>(18, 1 + (roundTripMillis - 60 + 54) / 55));
}

NetSession::NetSession(NetSession&&) noexcept = default;
NetSession& NetSession::operator=(NetSession&&) noexcept = default;
NetSession::~NetSession() = default;

NetSession NetSession::HostGame(uint16_t port, const NetStart& start, Hooks hooks) {
  NetSession session;
  session.owned_.emplace(NetLink::Listen(port, 4));
  session.hooks_ = std::move(hooks);
  session.localSide_ = 0;
  session.start_ = start;
  session.delay_ = start.InputDelay;
  const int64_t began = SteadyMicros();
  NetStatus waiting;
  waiting.Waiting = true;
  // The wait ends once a peer with a matching hello fills player 2's slot. A refused joiner leaves
  // the slot empty, so the host goes on listening for the next one.
  while (session.peerOfSide_[1] < 0) {
    const NetLinkEvent event = session.Link().Service(IdleMillis);
    if (event.What == NetLinkEvent::Kind::Received) {
      const auto message = DecodeNetMessage(event.Bytes);
      const NetHello* hello = message ? std::get_if<NetHello>(&*message) : nullptr;
      if (!hello) {
        ++session.figures_.MessagesDropped;
        continue;
      }
      if (const auto mismatch = VersionMismatch(session.hooks_.Hello, *hello)) {
        std::fprintf(stderr, "korvanex: refused a joiner: %s\n", mismatch->c_str());
        // The text is worded for the joiner who will read it, so "this side" means the joiner
        // here, while the line on standard error is worded for the host.
        session.SendTo(event.Peer, NetRefuse{NetRefuse::Reason::Version,
                                             "the host runs " + Describe(session.hooks_.Hello) +
                                                 ", this side " + Describe(*hello)});
        session.Link().DisconnectLater(event.Peer);
        continue;
      }
      session.peerOfSide_[1] = event.Peer;
      // The welcome must go before the start: JoinGame takes a start only after a welcome that
      // made it player 2, and counts an earlier one as dropped.
      session.SendTo(event.Peer, NetWelcome{2, false});
      session.SendTo(event.Peer, start);
      session.Link().Flush();
    }
    // The product is formed in 64 bits, since a wait above about 2,147 seconds would overflow a
    // 32-bit int once turned into microseconds.
    if (session.hooks_.JoinerWaitMillis &&
        SteadyMicros() - began > int64_t{*session.hooks_.JoinerWaitMillis} * 1000) {
      throw Over(NetGameOver::Kind::NobodyCame, "nobody joined", "Kein Mitspieler gekommen");
    }
    if (session.hooks_.Idle) session.hooks_.Idle(waiting);
  }
  // The silence limit counts from here. Left at 0, the field would make the first wait for a tick
  // look like a very long silence.
  session.lastHeardMicros_ = SteadyMicros();
  return session;
}

// Runs the joiner's side of the handshake: connect, send the hello, take the welcome, then either
// receive the start as player 2 or make and send it as player 1 of a relay. Refusal, disconnection
// and a passed deadline leave by throwing NetGameOver.
NetSession NetSession::JoinGame(const NetAddress& address,
                                const std::function<NetStart()>& makeStart, Hooks hooks) {
  NetSession session;
  session.owned_.emplace(NetLink::Connect(address.Host, address.Port));
  session.hooks_ = std::move(hooks);
  const std::string where = address.Host + ":" + std::to_string(address.Port);
  // One deadline spans connecting and all the answers; a message that arrives does not extend it.
  int64_t deadline = SteadyMicros() + AnswerLimitMicros;
  int peer = -1;
  std::optional<NetWelcome> welcome;
  bool partnerReady = false;
  NetStatus waiting;
  waiting.Waiting = true;
  for (;;) {
    const NetLinkEvent event = session.Link().Service(IdleMillis);
    switch (event.What) {
      case NetLinkEvent::Kind::Connected:
        peer = event.Peer;
        session.SendTo(peer, session.hooks_.Hello);
        session.Link().Flush();
        break;
      case NetLinkEvent::Kind::Disconnected:
        // A peer number still at -1 means the connection never came about, which the message tells
        // apart from one that was closed later.
        throw Over(NetGameOver::Kind::PeerLost,
                   peer < 0 ? "no answer from " + where : where + " closed the connection",
                   "Keine Verbindung zum Mitspieler");
      case NetLinkEvent::Kind::Received: {
        const auto message = DecodeNetMessage(event.Bytes);
        if (!message) {
          ++session.figures_.MessagesDropped;
          break;
        }
        if (const auto* refuse = std::get_if<NetRefuse>(&*message)) {
          throw Over(NetGameOver::Kind::Refused, "refused by " + where + ": " + refuse->Text,
                     refuse->Why == NetRefuse::Reason::Full ? "Das Spiel ist schon voll"
                                                            : "Andere Version beim Mitspieler");
        }
        if (const auto* w = std::get_if<NetWelcome>(&*message)) {
          welcome = *w;
          session.relayBetween_ = w->Relay;
          // Player 2 becomes side 1 and its only connection is filed under side 0; player 1 of a
          // relay gets the reverse. The slot of the own side stays -1.
          session.localSide_ = w->Player - 1;
          session.peerOfSide_[1 - session.localSide_] = peer;
          // A relay's first player waits for the second as long as it takes.
          if (w->Player == 1) deadline = std::numeric_limits<int64_t>::max();
        } else if (std::holds_alternative<NetPartnerReady>(*message) && welcome &&
                   welcome->Player == 1) {
          partnerReady = true;
        } else if (const auto* start = std::get_if<NetStart>(&*message);
                   start && welcome && welcome->Player == 2) {
          session.start_ = *start;
          session.delay_ = start->InputDelay;
          session.lastHeardMicros_ = SteadyMicros();
          return session;
        } else {
          ++session.figures_.MessagesDropped;
        }
        break;
      }
      case NetLinkEvent::Kind::None:
        break;
    }
    // The start is made only now, when the second player is there, so its contents are as of this
    // moment and not of the time player 1 began to wait.
    if (partnerReady) {
      session.start_ = makeStart();
      session.delay_ = session.start_.InputDelay;
      session.SendTo(peer, session.start_);
      session.Link().Flush();
      session.lastHeardMicros_ = SteadyMicros();
      return session;
    }
    if (SteadyMicros() > deadline) {
      throw Over(NetGameOver::Kind::PeerLost, "no answer from " + where,
                 "Keine Verbindung zum Mitspieler");
    }
    if (session.hooks_.Idle) session.hooks_.Idle(waiting);
  }
}

// The link is borrowed, not owned: it must outlive the session. Both peers have finished their
// handshake by now, so the session begins directly with the exchange of inputs.
NetSession NetSession::RelayGame(NetLink& link, int firstPlayerPeer, int secondPlayerPeer,
                                 const NetStart& start, Hooks hooks) {
  NetSession session;
  session.link_ = &link;
  session.hooks_ = std::move(hooks);
  session.localSide_ = -1;
  session.relayBetween_ = true;
  session.peerOfSide_[0] = firstPlayerPeer;
  session.peerOfSide_[1] = secondPlayerPeer;
  session.start_ = start;
  session.delay_ = start.InputDelay;
  session.lastHeardMicros_ = SteadyMicros();
  return session;
}

// The test for a peer of 0 or more keeps -1 from matching an empty slot, which also holds -1.
int NetSession::SideOfPeer(int peer) const {
  for (int side = 0; side < 2; ++side) {
    if (peerOfSide_[side] == peer && peer >= 0) return side;
  }
  return -1;
}

void NetSession::SendTo(int peer, const NetMessage& message) {
  Link().Send(peer, EncodeNetMessage(message));
}

// Encodes once and sends to each connected side but fromSide. A player has one peer, so one copy
// goes out; a relay passing on side 0's message reaches side 1, and with fromSide -1 it reaches
// both players.
void NetSession::SendToOthers(int fromSide, const NetMessage& message) {
  const std::vector<uint8_t> bytes = EncodeNetMessage(message);
  for (int side = 0; side < 2; ++side) {
    if (side != fromSide && peerOfSide_[side] >= 0 && !sideGone_[side]) {
      Link().Send(peerOfSide_[side], bytes);
    }
  }
}

void NetSession::SendLocal(uint32_t tick, std::vector<NetKeyEvent> events) {
  if (localSide_ < 0) return;
  // The cut comes before both sending and storing, so both programs play the same 48 events when
  // more were typed.
  if (events.size() > MostKeyEventsPerTick) events.resize(MostKeyEventsPerTick);
  // Publish copies the events, so it has to run before they are moved into the table.
  Publish(localSide_, tick, events);
  inputs_[localSide_][tick] = std::move(events);
  nextInput_[localSide_] = tick + 1;
}

void NetSession::Publish(int side, uint32_t tick, const std::vector<NetKeyEvent>& events) {
  SendToOthers(side, NetInput{static_cast<uint8_t>(side), tick, events});
  std::vector<std::vector<NetKeyEvent>>& recent = recent_[side];
  recent.push_back(events);
  // At most three ticks are kept. They must be consecutive, because the next line works out the
  // oldest from the count alone: after tick 7 with three kept, the first is 7 + 1 - 3 = 5.
  if (recent.size() > MostRecentInputs - 1) recent.erase(recent.begin());
  recentFirst_[side] = tick + 1 - static_cast<uint32_t>(recent.size());
  SendRecent(side);
}

// Flushes at once, as the copies are only of use if they leave before the next tick's input. A
// relay has no side of its own and sends nothing here.
void NetSession::ResendRecent() {
  if (localSide_ >= 0 && !recent_[localSide_].empty()) {
    SendRecent(localSide_);
    Link().Flush();
  }
}

// Successive datagrams overlap on purpose: the one for tick 8 carries 6, 7 and 8, so it makes good
// the loss of the two before it. The receiver's Accept ignores the ticks it has already.
void NetSession::SendRecent(int side) {
  const std::vector<uint8_t> bytes = EncodeNetMessage(
      NetRecentInputs{static_cast<uint8_t>(side), recentFirst_[side], recent_[side]});
  for (int other = 0; other < 2; ++other) {
    if (other != side && peerOfSide_[other] >= 0 && !sideGone_[other]) {
      Link().SendUnreliable(peerOfSide_[other], bytes);
    }
  }
}

void NetSession::Accept(int side, uint32_t tick, const std::vector<NetKeyEvent>& events) {
  // A tick already here came the other way too; one too far ahead is nobody's honest input.
  if (tick < nextInput_[side]) return;
  // The check above makes this subtraction safe from wrapping. With tick 10 next, ticks 10 to 265
  // are taken and 266 is dropped, which bounds how far the table can grow ahead of the game.
  if (tick - nextInput_[side] >= AheadTicks) {
    ++figures_.MessagesDropped;
    return;
  }
  auto& table = inputs_[side];
  // A second copy of a tick that is waiting behind a gap changes nothing: emplace keeps the first.
  table.emplace(tick, events);
  // Moves nextInput_ over every tick that now follows without a gap. With 5 awaited and 6 already
  // stored, the arrival of 5 moves it to 7. A relay publishes from this loop, so ticks leave it in
  // order even when they came in out of order.
  for (auto next = table.find(nextInput_[side]); next != table.end();
       next = table.find(nextInput_[side])) {
    if (localSide_ < 0) Publish(side, next->first, next->second);
    ++nextInput_[side];
  }
}

// Only the first call waits; the rest empty the queue without waiting. A state hash or desync
// notice among the messages can throw NetGameOver from here.
void NetSession::Pump(int timeoutMillis) {
  NetLinkEvent event = Link().Service(timeoutMillis);
  while (event.What != NetLinkEvent::Kind::None) {
    Handle(event);
    event = Link().Service(0);
  }
  if (localSide_ == 0 && start_.AdaptiveDelay) AdaptDelay();
}

void NetSession::Handle(const NetLinkEvent& event) {
  const int side = SideOfPeer(event.Peer);
  switch (event.What) {
    case NetLinkEvent::Kind::Disconnected:
      // A lost connection is only noted. WaitForTick ends the game when it needs an input that is
      // not here, so inputs that arrived before the loss are still played.
      if (side >= 0) sideGone_[side] = true;
      break;
    case NetLinkEvent::Kind::Received: {
      const auto message = DecodeNetMessage(event.Bytes);
      if (!message) {
        ++figures_.MessagesDropped;
        break;
      }
      if (side < 0) {
        // A third peer: whatever it says, the game is full.
        if (std::holds_alternative<NetHello>(*message)) {
          SendTo(event.Peer, NetRefuse{NetRefuse::Reason::Full, "this game has its two players"});
          Link().DisconnectLater(event.Peer);
        } else {
          ++figures_.MessagesDropped;
        }
        break;
      }
      // Only a readable message from one of the two players counts as a sign of life; strangers
      // and malformed bytes do not.
      lastHeardMicros_ = SteadyMicros();
      HandleMessage(event.Peer, *message);
      break;
    }
    case NetLinkEvent::Kind::Connected:
    case NetLinkEvent::Kind::None:
      break;
  }
}

void NetSession::HandleMessage(int peer, const NetMessage& message) {
  const int side = SideOfPeer(peer);
  // Through a relay, a player's peer speaks for the other player.
  const int speaksFor = localSide_ >= 0 ? 1 - localSide_ : side;
  if (const auto* input = std::get_if<NetInput>(&message)) {
    if (input->Side != speaksFor) {
      ++figures_.MessagesDropped;
      return;
    }
    Accept(speaksFor, input->Tick, input->Events);
  } else if (const auto* recent = std::get_if<NetRecentInputs>(&message)) {
    if (recent->Side != speaksFor) {
      ++figures_.MessagesDropped;
      return;
    }
    for (size_t k = 0; k < recent->Ticks.size(); ++k) {
      Accept(speaksFor, recent->FirstTick + static_cast<uint32_t>(k), recent->Ticks[k]);
    }
  } else if (const auto* hash = std::get_if<NetStateHash>(&message)) {
    if (hash->Side != speaksFor) {
      ++figures_.MessagesDropped;
      return;
    }
    // The relay passes the hash on before comparing, because the comparison may throw.
    if (localSide_ < 0) SendToOthers(side, *hash);
    hashes_[speaksFor][hash->Tick] = hash->Hash;
    CompareHashes(hash->Tick);
  } else if (const auto* desync = std::get_if<NetDesync>(&message)) {
    if (localSide_ < 0) SendToOthers(side, *desync);
    // The sender knows already, so no notice goes back to it; this only ends the game here.
    Desynced(desync->Tick, false);
  } else if (std::holds_alternative<NetBye>(message)) {
    if (localSide_ < 0) SendToOthers(side, message);
    sideLeft_[speaksFor] = true;
  } else if (const auto* delay = std::get_if<NetDelay>(&message)) {
    // Only player 1 sets the delay, so player 1 itself drops such a message, and a relay takes it
    // from side 0 alone.
    if (speaksFor != 0) {
      ++figures_.MessagesDropped;
      return;
    }
    if (localSide_ < 0) SendToOthers(side, *delay);
    delay_ = delay->Ticks;
  } else {
    ++figures_.MessagesDropped;
  }
}

// A player must have sent its own input for the tick before calling this: a missing local input is
// skipped by the checks below, and no limit here would end that wait.
void NetSession::WaitForTick(uint32_t tick) {
  const auto here = [&](int side) { return nextInput_[side] > tick; };
  if (!here(0) || !here(1)) Pump(0);
  const int64_t began = SteadyMicros();
  while (!here(0) || !here(1)) {
    for (int side = 0; side < 2; ++side) {
      if (here(side) || side == localSide_) continue;
      const std::string who =
          localSide_ < 0 ? "player " + std::to_string(side + 1) : "the other side";
      // Tested before the lost connection, since a side that ends normally says goodbye and then
      // disconnects; the other order would report it as lost.
      if (sideLeft_[side]) {
        throw Over(NetGameOver::Kind::PeerLeft, who + " has left the game",
                   "Mitspieler ist gegangen", tick);
      }
      if (sideGone_[side] || SteadyMicros() - lastHeardMicros_ > SilenceLimitMicros) {
        throw Over(NetGameOver::Kind::PeerLost, "lost the connection to " + who,
                   "Verbindung zum Mitspieler verloren", tick);
      }
    }
    stalled_ = SteadyMicros() - began > StallMicros;
    if (hooks_.Idle) hooks_.Idle(Status());
    Pump(IdleMillis / 4);
  }
  const int64_t stall = SteadyMicros() - began;
  figures_.LongestStallMicros = std::max(figures_.LongestStallMicros, stall);
  if (stall > StallMicros) ++figures_.StallsOver100Ms;
  stalled_ = false;
}

// Hands the events over and forgets that tick and all before it, so taking tick 9 also discards an
// untaken 8. A second call for the same tick returns no events, the same as a tick without keys.
std::vector<NetKeyEvent> NetSession::Take(int side, uint32_t tick) {
  auto& table = inputs_[side];
  const auto found = table.find(tick);
  if (found == table.end()) return {};
  std::vector<NetKeyEvent> events = std::move(found->second);
  table.erase(table.begin(), std::next(found));
  return events;
}

void NetSession::OwnHash(uint32_t tick, uint64_t hash) {
  // Either hash may come first, so the comparison is tried both here and when the other side's
  // hash arrives; whichever comes second finds the pair.
  hashes_[2][tick] = hash;
  if (localSide_ >= 0)
    SendToOthers(localSide_, NetStateHash{static_cast<uint8_t>(localSide_), tick, hash});
  CompareHashes(tick);
  // The test keeps the subtraction from wrapping in the first ticks. At tick 2001 the entries
  // below tick 1 go.
  if (tick > KeptTicks) {
    for (auto& table : hashes_) table.erase(table.begin(), table.lower_bound(tick - KeptTicks));
  }
}

void NetSession::CompareHashes(uint32_t tick) {
  const auto own = hashes_[2].find(tick);
  if (own == hashes_[2].end()) return;
  for (int side = 0; side < 2; ++side) {
    // A player compares with the one other side; a relay, with side -1, skips none and checks its
    // own hash against both players.
    if (side == localSide_) continue;
    const auto theirs = hashes_[side].find(tick);
    if (theirs == hashes_[side].end()) continue;
    ++figures_.HashesCompared;
    if (theirs->second != own->second) Desynced(tick, true);
  }
}

void NetSession::Desynced(uint32_t tick, bool tellOthers) {
  if (tellOthers) {
    SendToOthers(localSide_, NetDesync{tick});
    // The throw below ends the exchange, so the notice has to leave the queue first.
    Link().Flush();
  }
  throw Over(NetGameOver::Kind::Desync,
             "the two games differ from tick " + std::to_string(tick) + " on (desync)",
             "Spiel nicht mehr gleich", tick);
}

// Player 1 changes its own delay and tells the other side, but only when the value differs, so a
// steady round trip causes no messages.
void NetSession::AdaptDelay() {
  const int64_t now = SteadyMicros();
  if (now - lastDelayCheckMicros_ < DelayCheckMicros) return;
  lastDelayCheckMicros_ = now;
  const uint8_t wanted = InputDelayForRoundTrip(Link().RoundTripMillis(peerOfSide_[1]));
  if (wanted == delay_) return;
  delay_ = wanted;
  SendToOthers(0, NetDelay{wanted});
}

void NetSession::Finish() {
  if (localSide_ >= 0) SendToOthers(localSide_, NetBye{});
  for (int side = 0; side < 2; ++side) {
    // Queued messages, the goodbye among them, still go out before the disconnection takes effect,
    // which is why the loop below keeps servicing the link. Whatever else arrives meanwhile is
    // discarded.
    if (peerOfSide_[side] >= 0 && !sideGone_[side]) Link().DisconnectLater(peerOfSide_[side]);
  }
  Link().Flush();
  const int64_t until = SteadyMicros() + 1'000'000;
  const auto allGone = [&] {
    for (int side = 0; side < 2; ++side) {
      if (peerOfSide_[side] >= 0 && !sideGone_[side]) return false;
    }
    return true;
  };
  while (!allGone() && SteadyMicros() < until) {
    const NetLinkEvent event = Link().Service(10);
    if (event.What == NetLinkEvent::Kind::Disconnected) {
      const int side = SideOfPeer(event.Peer);
      if (side >= 0) sideGone_[side] = true;
    }
  }
}

NetStatus NetSession::Status() const {
  NetStatus status;
  status.Stalled = stalled_;
  // Player 1 looks at side 1, player 2 and a relay at side 0, so a relay's round trip here is the
  // one to player 1.
  const int other = localSide_ == 0 ? 1 : 0;
  status.RoundTripMillis = Link().RoundTripMillis(peerOfSide_[other]);
  status.InputDelay = delay_;
  return status;
}

// Works on a copy, so it can be called at any time and resets nothing; the byte counts are read
// from the link at the call.
NetSession::Figures NetSession::TakeFigures() const {
  Figures figures = figures_;
  figures.BytesSent = Link().BytesSent();
  figures.BytesReceived = Link().BytesReceived();
  return figures;
}

}  // namespace korvanex
