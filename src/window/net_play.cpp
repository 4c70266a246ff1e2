// A net game in the window: the game's time is virtual and kept in step with the wall clock; the
// window's keys go to the net game as this player's, never straight into the keyboard model.
#include "window/net_play.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "net/net_host.h"
#include "net/net_session.h"
#include "net/net_store.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "program/program.h"
#include "replay/playback_store.h"
#include "replay/recording_host.h"
#include "replay/replay_keeper.h"
#include "replay/replay_library.h"
#include "store/stored_block.h"
#include "window/window_host.h"

namespace korvanex {
namespace {

// The window was closed: this side leaves the net game.
struct LeftByPlayer {};

constexpr int NetFailureStatus = 1;
// The window is looked after this often while the game waits for the network.
constexpr int64_t PumpMicros = 15000;
// Behind the wall clock by more than this (after a stall), the game does not race to catch up.
constexpr int64_t CatchUpMicros = 200000;
constexpr int64_t HalfTickMicros = 27000;
constexpr int64_t TitleEveryMicros = 500000;

std::string TitleFor(const NetStatus& status, int side) {
  std::string title = "Korvanex";
  if (status.Waiting) return title + " - Warte auf Mitspieler \xE2\x80\xA6";
  if (side >= 0) title += " - Spieler " + std::to_string(side + 1);
  title += " - " + std::to_string(status.RoundTripMillis) + " ms";
  if (status.Stalled) title += " - stockt";
  return title;
}

// Takes what the window delivers to the keyboard model as this side's key events instead.
class WindowFront : public NetFront, private KeyDeliveryListener {
 public:
  explicit WindowFront(WindowHost& window) : window_(window) {}

  void CollectKeys(int64_t, std::vector<NetKeyEvent>& out) override {
    out.insert(out.end(), captured_.begin(), captured_.end());
    captured_.clear();
  }

  void PaceTo(int64_t virtualMicros, NetSession& session) override {
    if (!started_) {
      started_ = true;
      base_ = window_.NowMicros() - virtualMicros;
    }
    bool resent = false;
    for (;;) {
      const int64_t now = window_.NowMicros();
      const int64_t target = base_ + virtualMicros;
      if (now - target > CatchUpMicros) base_ = now - virtualMicros;
      if (now >= base_ + virtualMicros) break;
      // Half-way to the tick, this side's last inputs go out once more.
      if (!resent && base_ + virtualMicros - now < HalfTickMicros) {
        session.ResendRecent();
        resent = true;
      }
      Look(std::min(base_ + virtualMicros, now + PumpMicros), session.Status(),
           session.LocalSide());
      session.Pump(0);
    }
    session.Pump(0);
  }

  // Keeps the window alive for a moment (presenting, sound, its events), its keys captured.
  void Look(int64_t untilMicros, const NetStatus& status, int side) {
    KeyDeliveryListener* const previous = Keyboard().Listener();
    Keyboard().SetListener(this);
    try {
      window_.WaitUntil(untilMicros, false);
    } catch (...) {
      Keyboard().SetListener(previous);
      throw;
    }
    Keyboard().SetListener(previous);
    if (window_.Closing()) throw LeftByPlayer{};
    const int64_t now = window_.NowMicros();
    if (now >= nextTitleMicros_) {
      nextTitleMicros_ = now + TitleEveryMicros;
      const std::string title = TitleFor(status, side);
      if (title != title_) {
        title_ = title;
        window_.SetTitle(title);
        if (status.Stalled) std::cerr << "korvanex: waiting for the other side\n";
      }
    }
  }

 private:
  bool OnKeyDown(Key key, std::optional<uint8_t> typed) override {
    captured_.push_back(
        {NetKeyEvent::Op::Down, static_cast<uint8_t>(key), typed.value_or(0), typed.has_value()});
    return false;
  }
  bool OnKeyUp(Key key) override {
    captured_.push_back({NetKeyEvent::Op::Up, static_cast<uint8_t>(key), 0, false});
    return false;
  }
  bool OnTypeCharacter(uint8_t cp437) override {
    captured_.push_back({NetKeyEvent::Op::Char, cp437, 0, false});
    return false;
  }
  // The desktop's lock keys stay out of the game: both sides start with the same ones.
  bool OnSetFlags(uint8_t) override { return false; }

  WindowHost& window_;
  std::vector<NetKeyEvent> captured_;
  bool started_ = false;
  int64_t base_ = 0;
  int64_t nextTitleMicros_ = 0;
  std::string title_;
};

NetStart StartOf(WindowHost& window, const NetPlayRequest& request) {
  return MakeNetStart(window.ClockSeed(), window.StartTimeOfDayMicros(), window.Today(),
                      StoreFilePath().string(), request.InputDelay);
}

void KeepScores(NetStoreMerge& merge) {
  if (const auto problem = KeepEarnedScores(merge)) std::cerr << "korvanex: " << *problem << '\n';
}

// The line the window shows when the net game broke off, on the text screen.
void ShowBreakOff(WindowHost& window, const std::string& german) {
  CloseGraph();
  WriteExitLine(Utf8ToCp437(german));
  window.ExitMessage(german);
  window.HoldExitMessage();
}

// What the net game took, on standard error: the pace, the stalls, the traffic.
void ReportFigures(const NetSession& session, int64_t ticks, int64_t micros) {
  const NetSession::Figures figures = session.TakeFigures();
  const double seconds = static_cast<double>(std::max<int64_t>(micros, 1)) / 1e6;
  char line[400];
  std::snprintf(line, sizeof line,
                "korvanex: net: %lld ticks in %.1f s (%.2f a second), input delay %d, longest "
                "stall %lld ms, %lld stalls over 100 ms, %.0f bytes a second sent, %.0f received, "
                "%u hashes compared, %llu messages dropped\n",
                static_cast<long long>(ticks), seconds, static_cast<double>(ticks) / seconds,
                int{session.InputDelay()},
                static_cast<long long>(figures.LongestStallMicros / 1000),
                static_cast<long long>(figures.StallsOver100Ms),
                static_cast<double>(figures.BytesSent) / seconds,
                static_cast<double>(figures.BytesReceived) / seconds, figures.HashesCompared,
                static_cast<unsigned long long>(figures.MessagesDropped));
  std::cerr << line;
}

}  // namespace

int PlayOverNetwork(const NetPlayRequest& request, const WindowOptions& options) {
  // A net game does not pause for one side's window, and its keys repeat alike on both sides.
  WindowOptions netOptions = options;
  netOptions.Settings.PauseOnFocusLoss = false;
  netOptions.Settings.KeyRepeat = KeyRepeatRate{500, 0};
  SetStoreFilePath(options.Store ? *options.Store : DefaultStoreFilePath());
  const std::filesystem::path ownStore = StoreFilePath();
  WindowHost window(netOptions);
  if (!window.GraphicsAvailable()) {
    // Nobody to play with a game that cannot be shown: the program's own message, at once.
    window.ExitMessage("VGA fehlt !");
    return NetFailureStatus;
  }
  WindowFront front(window);

  NetSession::Hooks hooks;
  std::optional<NetSession> session;
  hooks.Idle = [&](const NetStatus& status) {
    front.Look(window.NowMicros() + PumpMicros, status, session ? session->LocalSide() : -1);
  };
  try {
    Text().Reset();
    GotoXY(1, 12);
    WriteText(Utf8ToCp437("  Warte auf Mitspieler \xE2\x80\xA6"));
    if (request.HostPort) {
      const uint16_t port = *request.HostPort == 0 ? DefaultNetPort : *request.HostPort;
      std::cerr << "korvanex: waiting for the other player on UDP port " << port << '\n';
      session.emplace(NetSession::HostGame(port, StartOf(window, request), hooks));
    } else {
      const auto address = ParseNetAddress(*request.Join, DefaultNetPort);
      if (!address) {
        std::cerr << "korvanex: --join '" << *request.Join << "': expected ADDRESS[:PORT]\n";
        return 2;
      }
      session.emplace(NetSession::JoinGame(
          *address, [&] { return StartOf(window, request); }, hooks));
    }
  } catch (const NetLinkError& error) {
    std::cerr << "korvanex: " << error.what() << '\n';
    return NetFailureStatus;
  } catch (const NetGameOver& over) {
    std::cerr << "korvanex: " << over.English << '\n';
    Text().Reset();
    ShowBreakOff(window, over.German);
    return NetFailureStatus;
  } catch (const LeftByPlayer&) {
    return 0;
  }
  std::cerr << "korvanex: playing as player " << session->LocalSide() + 1 << ", input delay "
            << int{session->InputDelay()} << '\n';

  const StoreSnapshot storeAtStart = StoreSnapshotOf(session->Start());
  int status = 0;
  try {
    const PlaybackStore store(storeAtStart);
    NetStoreMerge merge(ownStore, StoreFilePath());
    NetHost::Options hostOptions;
    hostOptions.StoreWritten = [&merge] {
      if (const auto problem = merge.TakeOver()) std::cerr << "korvanex: " << *problem << '\n';
    };
    NetHost net(*session, window, front, hostOptions);
    const int64_t startMicros = window.NowMicros();
    RecordingHost recorder(net, {storeAtStart, false});
    ReplayKeeper keeper(recorder, DefaultReplayFolder());
    try {
      status = RunProgram(recorder);
      session->Finish();
      window.HoldExitMessage();
    } catch (const NetGameOver& over) {
      std::cerr << "korvanex: " << over.English
                << (over.Tick >= 0 ? " at tick " + std::to_string(over.Tick) : "") << '\n';
      KeepScores(merge);
      ShowBreakOff(window, over.German);
      status = NetFailureStatus;
    } catch (const LeftByPlayer&) {
      session->Finish();
      KeepScores(merge);
      status = 0;
    }
    if (const auto problem = keeper.Finish()) {
      std::cerr << "korvanex: the replays could not be kept: " << *problem << '\n';
    }
    ReportFigures(*session, net.TicksBegun(), window.NowMicros() - startMicros);
  } catch (const ReplayError& error) {
    std::cerr << "korvanex: " << error.what() << '\n';
    return NetFailureStatus;
  }
  return status;
}

}  // namespace korvanex
