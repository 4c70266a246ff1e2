// The transport under net play: ENet's reliable, sequenced channel over UDP, one endpoint.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace korvanex {

// A link that cannot be set up (no such host, a port in use); the message says why.
class NetLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What Service found.
struct NetLinkEvent {
  enum class Kind { None, Connected, Received, Disconnected };
  Kind What = Kind::None;
  int Peer = -1;  // a small number for the peer, stable while it is connected
  std::vector<uint8_t> Bytes;
};

class NetLink {
 public:
  // Listens on the port for at most `peers` peers at once (one or two players and the ones being
  // refused).
  static NetLink Listen(uint16_t port, size_t peers);
  // Starts connecting to a host name or IPv4 address; Service reports Connected when it is done.
  static NetLink Connect(const std::string& address, uint16_t port);

  NetLink(NetLink&&) noexcept;
  NetLink& operator=(NetLink&&) noexcept;
  ~NetLink();

  // Waits up to timeoutMillis for the next event (0: only what is there).
  NetLinkEvent Service(int timeoutMillis);
  // Sends bytes on the reliable channel; nothing for a peer that is gone.
  void Send(int peer, std::span<const uint8_t> bytes);
  // Sends bytes once, on a channel of their own that nothing holds up (they may be lost).
  void SendUnreliable(int peer, std::span<const uint8_t> bytes);
  // Sends what is queued now.
  void Flush();
  // Ends the connection after what is queued for the peer has gone out.
  void DisconnectLater(int peer);
  // ENet's smoothed round trip to the peer, in milliseconds.
  uint32_t RoundTripMillis(int peer) const;
  // The port this endpoint is bound to.
  uint16_t Port() const;
  // Bytes sent and received so far, ENet's own headers and acknowledgements included.
  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;

 private:
  NetLink() = default;
  _ENetPeer* PeerAt(int peer) const;
  int NumberOf(_ENetPeer* peer) const;
  struct HostDeleter {
    void operator()(_ENetHost* host) const;
  };
  std::unique_ptr<_ENetHost, HostDeleter> host_;
};

// "ADDRESS:PORT", "ADDRESS" (the default port), "[ADDRESS]:PORT" for an address with colons.
struct NetAddress {
  std::string Host;
  uint16_t Port = 0;
};
std::optional<NetAddress> ParseNetAddress(const std::string& text, uint16_t defaultPort);

// The port a host listens on when none is given.
inline constexpr uint16_t DefaultNetPort = 27960;

}  // namespace korvanex
