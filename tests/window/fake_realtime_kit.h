// A desktop's RealtimeKit for tests: a private message bus, and on it a service that grants
// real-time priority to the threads that ask for it, as the desktop's service does.
#pragma once

#include <dbus/dbus.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvanex {

class FakeRealtimeKit {
 public:
  // What the real service answers on a desktop (its defaults).
  static constexpr int32_t MaxRealtimePriority = 20;
  static constexpr int32_t MinNiceLevel = -15;
  static constexpr int64_t RTTimeUSecMax = 200000;

  struct Request {
    std::string Method;
    uint64_t Thread = 0;
    int64_t Value = 0;  // the real-time priority, or the nice level
    bool Granted = false;
  };

  // Starts the bus and the service on it; Error() tells why when either would not start. Must run
  // as the superuser, as the real service does, to change another user's threads.
  FakeRealtimeKit();
  ~FakeRealtimeKit();
  FakeRealtimeKit(const FakeRealtimeKit&) = delete;
  FakeRealtimeKit& operator=(const FakeRealtimeKit&) = delete;

  const std::string& Error() const { return error_; }
  // The bus's address, for DBUS_SYSTEM_BUS_ADDRESS (and the session bus, which SDL wants too).
  const std::string& Address() const { return address_; }
  std::vector<Request> Requests();

 private:
  struct ConnectionClose {
    void operator()(DBusConnection* connection) const;
  };
  void Serve();
  void Answer(DBusMessage* call);
  // Grants real-time priority as the real service does: only to a thread whose process has set a
  // limit of processor time within the service's own, and never above its highest priority.
  bool MakeRealtime(uint64_t thread, uint32_t priority);

  std::filesystem::path directory_;
  std::string address_;
  std::string error_;
  pid_t daemon_ = -1;
  std::unique_ptr<DBusConnection, ConnectionClose> connection_;
  std::atomic<bool> stop_{false};
  std::thread server_;
  std::mutex lock_;
  std::vector<Request> requests_;
};

}  // namespace korvanex
