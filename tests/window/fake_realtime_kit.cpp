// A desktop's RealtimeKit for tests: a private message bus, and a service on it that grants
// real-time priority on request.
#include "fake_realtime_kit.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

// Runs a private dbus-daemon from a generated configuration, takes the service's name on it and
// answers calls from a thread of its own. The constructor sets up directory, configuration,
// daemon, connection, name and thread in that order; a step it finds failed leaves its reason in
// error_ and no thread serving. Serve hands method calls to Answer, which reads the arguments,
// changes the caller's thread through MakeRealtime or setpriority, and records the outcome. The
// record is shared with the test's thread under lock_. The destructor joins the thread before it
// gives up the connection, the daemon and the directory.
extern char** environ;

namespace korvanex {
namespace {

constexpr const char* ServiceName = "org.freedesktop.RealtimeKit1";
constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";

// Anyone on the machine may connect and call; only the service owns its name.
constexpr const char* BusConfiguration = R"(<busconfig>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow send_type="signal"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
  </policy>
</busconfig>
)";

// The process a thread belongs to, from the kernel's record of it (0 if there is no such thread).
pid_t ProcessOfThread(uint64_t thread) {
  // The kernel opens this path for a thread's id as well as a process's. For an unknown thread the
  // file does not open, the loop never runs and the answer is 0.
  std::ifstream status("/proc/" + std::to_string(thread) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // "Tgid:\t4321" leaves "\t4321", and stol skips the tab: 4321.
    if (line.rfind("Tgid:", 0) == 0) return static_cast<pid_t>(std::stol(line.substr(5)));
  }
  return 0;
}

// The hard limit of processor time a real-time thread of the process may take without a pause, in
// microseconds, as its limits file shows it (-1 for none).
int64_t HardLimitOfRealTimeWithoutPause(pid_t process) {
  std::ifstream limits("/proc/" + std::to_string(process) + "/limits");
  std::string line;
  while (std::getline(limits, line)) {
    if (line.rfind("Max realtime timeout", 0) != 0) continue;
    // The label is 20 characters long, so the soft limit, the hard limit and the unit remain:
    // "unlimited 200000 us" gives a hard limit of 200000.
    std::istringstream fields(line.substr(20));
    std::string soft;
    std::string hard;
    fields >> soft >> hard;
    // A missing field counts as no limit, which MakeRealtime refuses.
    return hard == "unlimited" || hard.empty() ? -1 : std::stoll(hard);
  }
  return -1;
}

// Reads a request's thread and its value (of valueType), after the process's id where the method
// has one.
bool ReadRequest(DBusMessage* call, bool withProcess, int valueType, void* value,
                 dbus_uint64_t& thread, DBusError& failure) {
  // Read only to step past it: MakeRealtime finds the process from the thread itself.
  dbus_uint64_t process = 0;
  // The value is written through an untyped pointer, so it must point to storage of the size
  // valueType names. Arguments of other types give false and set failure, which the caller has to
  // free.
  return withProcess
             ? dbus_message_get_args(call, &failure, DBUS_TYPE_UINT64, &process, DBUS_TYPE_UINT64,
                                     &thread, valueType, value, DBUS_TYPE_INVALID)
             : dbus_message_get_args(call, &failure, DBUS_TYPE_UINT64, &thread, valueType, value,
                                     DBUS_TYPE_INVALID);
}

}  // namespace

void FakeRealtimeKit::ConnectionClose::operator()(DBusConnection* connection) const {
  // A private connection must be closed before its last reference goes; dropping the reference
  // alone does not close it.
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
}

FakeRealtimeKit::FakeRealtimeKit() {
  char pattern[] = "/tmp/korvanex-rtkit-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so the pattern is a writable array. The directory
  // starts with access for its owner alone.
  if (::mkdtemp(pattern) == nullptr) {
    error_ = "no temporary directory";
    return;
  }
  directory_ = pattern;
  // The players the tests become must reach the bus's socket.
  ::chmod(pattern, 0755);
  const std::string socket = (directory_ / "bus").string();
  std::string configuration = BusConfiguration;
  // 8 is the length of "@SOCKET@".
  configuration.replace(configuration.find("@SOCKET@"), 8, socket);
  const std::string configurationPath = (directory_ / "bus.conf").string();
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(configurationPath) << configuration;
  address_ = "unix:path=" + socket;

  std::string configArgument = "--config-file=" + configurationPath;
  char program[] = "dbus-daemon";
  // Keeps the daemon in the process that was spawned, so that daemon_ is the one the destructor
  // signals and waits for.
  char noFork[] = "--nofork";
  char* arguments[] = {program, configArgument.data(), noFork, nullptr};
  // What the daemon says goes to its log, shown when the bus does not come up.
  const std::string logPath = (directory_ / "bus.log").string();
  posix_spawn_file_actions_t output;
  posix_spawn_file_actions_init(&output);
  posix_spawn_file_actions_addopen(&output, 1, logPath.c_str(), O_WRONLY | O_CREAT, 0644);
  // Must follow the opening of the log: it copies descriptor 1 as it stands then, sending errors
  // to the same file.
  posix_spawn_file_actions_adddup2(&output, 1, 2);
  const int spawned = ::posix_spawnp(&daemon_, program, &output, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&output);
  if (spawned != 0) {
    // After a failed spawn the id has no defined value; the destructor signals only a positive
    // one.
    daemon_ = -1;
    error_ = "dbus-daemon would not start (is it installed?)";
    return;
  }
  DBusError failure;
  dbus_error_init(&failure);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Tries every 20 ms for up to 10 seconds. The socket's file can appear before the daemon accepts
  // connections, so a failed attempt is no verdict; its error is cleared because libdbus wants an
  // unset one for the next call.
  while (!connection_ && std::chrono::steady_clock::now() < giveUp) {
    if (std::filesystem::exists(socket)) {
      connection_.reset(dbus_connection_open_private(address_.c_str(), &failure));
      if (dbus_error_is_set(&failure)) dbus_error_free(&failure);
    }
    if (!connection_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A connection opened by address has to register with the bus before it can ask for a name. If
  // there is no connection, failure is still unset, and freeing it below does nothing.
  if (!connection_ || !dbus_bus_register(connection_.get(), &failure)) {
    std::ostringstream log;
    log << std::ifstream(logPath).rdbuf();
    error_ = "the private bus did not answer: " + log.str();
    dbus_error_free(&failure);
    return;
  }
  // Without queueing, a name already taken is refused at once instead of being granted at some
  // later time.
  if (dbus_bus_request_name(connection_.get(), ServiceName, DBUS_NAME_FLAG_DO_NOT_QUEUE,
                            &failure) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    error_ = "the service's name was not granted";
    dbus_error_free(&failure);
    return;
  }
  // Started last: from here until the join, only this thread uses the connection.
  server_ = std::thread([this] { Serve(); });
}

FakeRealtimeKit::~FakeRealtimeKit() {
  // Serve sees the flag within about 50 ms, when its wait runs out. The connection must outlive
  // the thread, hence the join before the reset.
  stop_ = true;
  if (server_.joinable()) server_.join();
  connection_.reset();
  if (daemon_ > 0) {
    ::kill(daemon_, SIGTERM);
    ::waitpid(daemon_, nullptr, 0);
  }
  if (!directory_.empty()) {
    // With an error code to fill, a failed removal is passed over rather than thrown out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::vector<FakeRealtimeKit::Request> FakeRealtimeKit::Requests() {
  std::lock_guard guard(lock_);
  return requests_;
}

void FakeRealtimeKit::Serve() {
  // Waits at most 50 ms for traffic, so stop_ is looked at even on a quiet bus; a lost connection
  // ends the loop too.
  while (!stop_ && dbus_connection_read_write(connection_.get(), 50)) {
    // One read can bring several messages, so the queue is emptied before the next wait. Each
    // popped message is ours to release; signals are released unanswered.
    while (DBusMessage* message = dbus_connection_pop_message(connection_.get())) {
      if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) Answer(message);
      dbus_message_unref(message);
    }
  }
}

bool FakeRealtimeKit::MakeRealtime(uint64_t thread, uint32_t priority) {
  const pid_t process = ProcessOfThread(thread);
  if (process == 0 || priority > static_cast<uint32_t>(MaxRealtimePriority)) return false;
  const int64_t limit = HardLimitOfRealTimeWithoutPause(process);
  // No limit (-1) is refused like one too high: 200000 passes, 200001 does not.
  if (limit < 0 || limit > RTTimeUSecMax) return false;
  sched_param parameters{};
  parameters.sched_priority = static_cast<int>(priority);
  // Linux takes a thread's id here and changes that thread alone. The flag keeps its later
  // children from inheriting the real-time policy.
  return ::sched_setscheduler(static_cast<pid_t>(thread), SCHED_RR | SCHED_RESET_ON_FORK,
                              &parameters) == 0;
}

void FakeRealtimeKit::Answer(DBusMessage* call) {
  // A call may come without an interface, and a string cannot be built from null.
  const std::string interface =
      dbus_message_get_interface(call) ? dbus_message_get_interface(call) : "";
  const std::string member = dbus_message_get_member(call) ? dbus_message_get_member(call) : "";
  DBusMessage* reply = nullptr;
  DBusError failure;
  dbus_error_init(&failure);
  if (interface == PropertiesInterface && member == "Get") {
    const char* owner = nullptr;
    const char* property = nullptr;
    if (dbus_message_get_args(call, &failure, DBUS_TYPE_STRING, &owner, DBUS_TYPE_STRING, &property,
                              DBUS_TYPE_INVALID)) {
      reply = dbus_message_new_method_return(call);
      DBusMessageIter arguments;
      DBusMessageIter variant;
      dbus_message_iter_init_append(reply, &arguments);
      const std::string name = property;
      if (name == "RTTimeUSecMax") {
        const dbus_int64_t value = RTTimeUSecMax;
        // The signature "x" has to match the INT64 appended next, as "i" does the INT32 below.
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "x", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT64, &value);
      } else {
        // A property of any other name gets the highest priority as its answer.
        const dbus_int32_t value = name == "MinNiceLevel" ? MinNiceLevel : MaxRealtimePriority;
        dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "i", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &value);
      }
      dbus_message_iter_close_container(&arguments, &variant);
    }
  } else if (interface == ServiceName) {
    // Each with the process's id first, or without it.
    const bool withProcess = member.ends_with("WithPID");
    // Cuts the 7 characters of "WithPID", so both forms share a branch and are recorded under one
    // name.
    const std::string method = withProcess ? member.substr(0, member.size() - 7) : member;
    dbus_uint64_t thread = 0;
    Request request{method};
    bool known = true;
    if (method == "MakeThreadRealtime") {
      dbus_uint32_t priority = 0;
      const bool read =
          ReadRequest(call, withProcess, DBUS_TYPE_UINT32, &priority, thread, failure);
      request.Thread = thread;
      request.Value = priority;
      // Arguments that could not be read are recorded as refused, and the thread is left alone.
      request.Granted = read && MakeRealtime(thread, priority);
    } else if (method == "MakeThreadHighPriority") {
      dbus_int32_t nice = 0;
      const bool read = ReadRequest(call, withProcess, DBUS_TYPE_INT32, &nice, thread, failure);
      request.Thread = thread;
      request.Value = nice;
      // The lowest level itself is allowed: -15 passes, -16 is refused before the system is asked.
      request.Granted = read && nice >= MinNiceLevel &&
                        ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0;
    } else {
      known = false;
    }
    if (known) {
      {
        // Recorded before the reply goes out, so a caller who has its answer finds the request in
        // Requests().
        std::lock_guard guard(lock_);
        requests_.push_back(request);
      }
      reply = request.Granted ? dbus_message_new_method_return(call)
                              : dbus_message_new_error(call, DBUS_ERROR_ACCESS_DENIED, "refused");
    }
  }
  if (dbus_error_is_set(&failure)) dbus_error_free(&failure);
  // Reached by unknown methods and interfaces, and by a Get whose arguments could not be read:
  // these are answered too, so that the caller need not wait for its timeout.
  if (reply == nullptr)
    reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, member.c_str());
  // Sending only queues the reply; the flush writes it out before Serve waits again.
  dbus_connection_send(connection_.get(), reply, nullptr);
  dbus_connection_flush(connection_.get());
  dbus_message_unref(reply);
}

}  // namespace korvanex
