// A UDP relay on the loopback interface that impairs the link it stands in: it delays, jitters
// (and so reorders) and drops datagrams both ways. For the net play tests and benchmarks only.
// usage: udp_impair LISTEN_PORT TARGET_PORT DELAY_MS JITTER_MS LOSS_PERCENT SECONDS [SEED]
// The first peer that sends to LISTEN_PORT is the client; what the target sends back goes to it.
// It ends by itself after SECONDS.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Datagram {
  Clock::time_point Due;
  uint64_t Order = 0;
  bool ToTarget = false;
  std::vector<uint8_t> Bytes;
  bool operator>(const Datagram& other) const {
    return Due != other.Due ? Due > other.Due : Order > other.Order;
  }
};

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr,
                 "usage: udp_impair LISTEN_PORT TARGET_PORT DELAY_MS JITTER_MS LOSS_PERCENT "
                 "SECONDS [SEED]\n");
    return 2;
  }
  const auto listenPort = static_cast<uint16_t>(std::atoi(argv[1]));
  const auto targetPort = static_cast<uint16_t>(std::atoi(argv[2]));
  const double delayMs = std::atof(argv[3]);
  const double jitterMs = std::atof(argv[4]);
  const double loss = std::atof(argv[5]) / 100.0;
  const double seconds = std::atof(argv[6]);
  std::mt19937_64 random(argc > 7 ? std::strtoull(argv[7], nullptr, 10) : 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);

  // One socket faces the client, one the target (so the target sees one peer).
  const int front = socket(AF_INET, SOCK_DGRAM, 0);
  const int back = socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in listenAddress = Loopback(listenPort);
  if (front < 0 || back < 0 ||
      bind(front, reinterpret_cast<const sockaddr*>(&listenAddress), sizeof listenAddress) != 0) {
    std::perror("udp_impair: bind");
    return 1;
  }
  const sockaddr_in target = Loopback(targetPort);
  sockaddr_in client{};
  bool haveClient = false;
  std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> queue;
  uint64_t order = 0;
  uint64_t forwarded = 0, dropped = 0;
  const Clock::time_point end =
      Clock::now() + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
  std::vector<uint8_t> buffer(65536);
  while (Clock::now() < end) {
    int timeout = 50;
    if (!queue.empty()) {
      const auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(queue.top().Due - Clock::now());
      timeout = std::max<int>(0, std::min<int>(timeout, static_cast<int>(wait.count())));
    }
    pollfd fds[2] = {{front, POLLIN, 0}, {back, POLLIN, 0}};
    poll(fds, 2, timeout);
    for (int k = 0; k < 2; ++k) {
      if (!(fds[k].revents & POLLIN)) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(fds[k].fd, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
      if (n < 0) continue;
      if (k == 0) {
        client = from;
        haveClient = true;
      }
      if (unit(random) < loss) {
        ++dropped;
        continue;
      }
      const double ms = std::max(0.0, delayMs + (unit(random) * 2 - 1) * jitterMs);
      queue.push({Clock::now() + std::chrono::microseconds(static_cast<int64_t>(ms * 1000)),
                  order++, k == 0, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)});
    }
    while (!queue.empty() && queue.top().Due <= Clock::now()) {
      const Datagram& datagram = queue.top();
      if (datagram.ToTarget) {
        sendto(back, datagram.Bytes.data(), datagram.Bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&target), sizeof target);
      } else if (haveClient) {
        sendto(front, datagram.Bytes.data(), datagram.Bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&client), sizeof client);
      }
      ++forwarded;
      queue.pop();
    }
  }
  std::fprintf(stderr, "udp_impair: %llu forwarded, %llu dropped\n",
               static_cast<unsigned long long>(forwarded),
               static_cast<unsigned long long>(dropped));
  close(front);
  close(back);
  return 0;
}
