// ENet behind the link: one host object, a channel, peers numbered by their slot.
#include "net/net_link.h"

#include <enet/enet.h>

#include <charconv>
#include <mutex>

namespace korvanex {
namespace {

// Wraps one ENet host as a move-only endpoint that either listens or makes one outgoing
// connection. Both factories start the library first. The owner then has to keep calling Service,
// since ENet does its receiving, resending and timeouts there; it turns an ENet event into a
// NetLinkEvent whose peer number is the slot that Send, DisconnectLater and RoundTripMillis take.
// ParseNetAddress stands apart and splits typed text into host and port.
void InitializeOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A throw leaves the once flag unset, so the next Listen or Connect tries again.
    if (enet_initialize() != 0) throw NetLinkError("the network library could not start");
    std::atexit(enet_deinitialize);
  });
}

// The reliable, sequenced channel and the unreliable one beside it.
constexpr size_t Channels = 2;
constexpr uint8_t ReliableChannel = 0;
constexpr uint8_t UnreliableChannel = 1;

// A vanished peer is given up after at most this long without an acknowledgement.
constexpr uint32_t PeerTimeoutMinimumMillis = 3000;
constexpr uint32_t PeerTimeoutMaximumMillis = 6000;

void SetTimeouts(ENetPeer* peer) {
  enet_peer_timeout(peer, 0, PeerTimeoutMinimumMillis, PeerTimeoutMaximumMillis);
}

}  // namespace

void NetLink::HostDeleter::operator()(_ENetHost* host) const {
  enet_host_destroy(host);
}

NetLink::NetLink(NetLink&&) noexcept = default;
NetLink& NetLink::operator=(NetLink&&) noexcept = default;
NetLink::~NetLink() {
  // A moved-from link has no host. Otherwise queued packets get one last push here, because
  // destroying the host drops them.
  if (host_) enet_host_flush(host_.get());
}

NetLink NetLink::Listen(uint16_t port, size_t peers) {
  InitializeOnce();
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  NetLink link;
  link.host_.reset(enet_host_create(&address, peers, Channels, 0, 0));
  if (!link.host_) {
    throw NetLinkError("cannot listen on UDP port " + std::to_string(port) +
                       " (is it in use already?)");
  }
  return link;
}

NetLink NetLink::Connect(const std::string& name, uint16_t port) {
  InitializeOnce();
  ENetAddress address{};
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    throw NetLinkError("cannot find the address of '" + name + "'");
  }
  address.port = port;
  NetLink link;
  // No address makes a client host; its single slot means the server is peer 0.
  link.host_.reset(enet_host_create(nullptr, 1, Channels, 0, 0));
  if (!link.host_) throw NetLinkError("cannot open a UDP socket");
  ENetPeer* peer = enet_host_connect(link.host_.get(), &address, Channels, 0);
  if (!peer) throw NetLinkError("cannot start connecting to " + name);
  // Set here too so that the limits cover the attempt itself; a listener's peers get theirs at the
  // connect event.
  SetTimeouts(peer);
  return link;
}

ENetPeer* NetLink::PeerAt(int peer) const {
  // A slot stays in the array when its peer is gone, so a non-null result doesn't mean connected,
  // and the senders check the state as well.
  if (!host_ || peer < 0 || static_cast<size_t>(peer) >= host_->peerCount) return nullptr;
  return &host_->peers[peer];
}

int NetLink::NumberOf(ENetPeer* peer) const {
  return static_cast<int>(peer - host_->peers);
}

// Gives at most one event a call; nothing to report and an ENet error both come back as None. A
// negative wait is raised to 0, as the unsigned cast would make it huge.
NetLinkEvent NetLink::Service(int timeoutMillis) {
  NetLinkEvent result;
  ENetEvent event{};
  const int status =
      enet_host_service(host_.get(), &event, static_cast<enet_uint32>(std::max(0, timeoutMillis)));
  if (status <= 0) return result;
  result.Peer = NumberOf(event.peer);
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      SetTimeouts(event.peer);
      result.What = NetLinkEvent::Kind::Connected;
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      result.What = NetLinkEvent::Kind::Received;
      // The bytes are copied out because the receiver owns the packet and has to destroy it.
      result.Bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
      enet_packet_destroy(event.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      result.What = NetLinkEvent::Kind::Disconnected;
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
  return result;
}

void NetLink::Send(int number, std::span<const uint8_t> bytes) {
  ENetPeer* peer = PeerAt(number);
  if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  // ENet owns the packet only once the send has succeeded; after a failure it must be freed here.
  if (packet && enet_peer_send(peer, ReliableChannel, packet) != 0) enet_packet_destroy(packet);
}

void NetLink::SendUnreliable(int number, std::span<const uint8_t> bytes) {
  ENetPeer* peer = PeerAt(number);
  if (!peer || peer->state != ENET_PEER_STATE_CONNECTED) return;
  // Such packets can also overtake one another, so the receiver can't rely on their order.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED);
  if (packet && enet_peer_send(peer, UnreliableChannel, packet) != 0) enet_packet_destroy(packet);
}

void NetLink::Flush() {
  enet_host_flush(host_.get());
}

void NetLink::DisconnectLater(int number) {
  if (ENetPeer* peer = PeerAt(number)) enet_peer_disconnect_later(peer, 0);
}

uint32_t NetLink::RoundTripMillis(int number) const {
  const ENetPeer* peer = PeerAt(number);
  return peer ? peer->roundTripTime : 0;
}

uint16_t NetLink::Port() const {
  return host_->address.port;
}

uint64_t NetLink::BytesSent() const {
  return host_->totalSentData;
}
uint64_t NetLink::BytesReceived() const {
  return host_->totalReceivedData;
}

std::optional<NetAddress> ParseNetAddress(const std::string& text, uint16_t defaultPort) {
  NetAddress address;
  const std::string_view whole = text;
  std::optional<std::string_view> port;
  if (!whole.empty() && whole.front() == '[') {
    // For "[::1]:5000" close is 4, the host "::1" and the rest ":5000".
    const size_t close = whole.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    address.Host = std::string(whole.substr(1, close - 1));
    const std::string_view rest = whole.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else if (const size_t colon = whole.rfind(':');
             colon != std::string_view::npos && whole.find(':') == colon) {
    // Just one colon, as in "name:5000". Two or more without brackets fall to the branch below,
    // where "::1" is all host.
    address.Host = std::string(whole.substr(0, colon));
    port = whole.substr(colon + 1);
  } else {
    address.Host = std::string(whole);  // a name, an IPv4 address, or an IPv6 one without a port
  }
  if (address.Host.empty()) return std::nullopt;
  address.Port = defaultPort;
  if (port) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), value);
    // The whole text must be a number from 1 to 65535: "80x", "0", "65536" and the empty port of
    // "name:" are refused instead of falling back to the default.
    if (port->empty() || error != std::errc{} || end != port->data() + port->size() || value == 0 ||
        value > 65535) {
      return std::nullopt;
    }
    address.Port = static_cast<uint16_t>(value);
  }
  return address;
}

}  // namespace korvanex
