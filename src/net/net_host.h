// The host of a net game: virtual time that moves tick by tick only once both sides' inputs for
// the tick are known, so that every side's program runs the same game.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "input/key_repeat.h"
#include "net/net_session.h"
#include "net/side_keys.h"
#include "pc/host.h"

namespace korvanex {

// What the front end gives a net game: this side's keys as they are pressed, and its pace.
class NetFront {
 public:
  virtual ~NetFront() = default;
  // The key events made on this side since the last call, as the tick begins (headless: the
  // script's events of that tick).
  virtual void CollectKeys(int64_t tick, std::vector<NetKeyEvent>& out) = 0;
  // Sleeps until the wall clock reaches the virtual moment (a window; headless returns at once),
  // keeping the session's traffic going.
  virtual void PaceTo(int64_t virtualMicros, NetSession& session) {
    (void)virtualMicros;
    session.Pump(0);
  }
};

// Answers the game like the headless platform, with time virtual; presenting, the speaker and
// messages go to the front end's host `outer`.
class NetHost : public Host {
 public:
  struct Options {
    // Ticks between two state hashes (about a second is the most a desync may go unseen).
    int HashInterval = 9;
    // Tests: the game's records are spoilt on this side as this tick begins.
    std::optional<int64_t> SpoilAtTick;
    KeyRepeatRate Repeat;
    // The store file has just been written (the front end takes its new entries over).
    std::function<void()> StoreWritten;
  };

  NetHost(NetSession& session, Host& outer, NetFront& front, Options options);

  // Called at every wait, and as each tick begins inside a wait, with the tick since start.
  void OnWait(std::function<void(int64_t tick)> hook) { waitHooks_.push_back(std::move(hook)); }
  int64_t CurrentTick() const;
  // Ticks begun so far.
  int64_t TicksBegun() const { return opened_ + 1; }

  int64_t NowMicros() override { return now_; }
  int64_t StartTimeOfDayMicros() override { return session_.Start().StartTimeOfDayMicros; }
  CalendarDate Today() override;
  void WaitUntil(int64_t untilMicros, bool wakeOnInput) override;
  void IdlePoll() override;
  void SpeakerTone(int hz) override { outer_.SpeakerTone(hz); }
  void SpeakerClicks(int count) override { outer_.SpeakerClicks(count); }
  void PresentNow() override { outer_.PresentNow(); }
  void GameBegins() override { outer_.GameBegins(); }
  void GameEnded() override { outer_.GameEnded(); }
  bool GraphicsAvailable() override { return true; }
  uint32_t ClockSeed() override { return session_.Start().Seed; }
  void ExitMessage(std::string_view utf8Line) override { outer_.ExitMessage(utf8Line); }
  void StoreFileWritten() override {
    if (options_.StoreWritten) options_.StoreWritten();
    outer_.StoreFileWritten();
  }
  void Diagnostic(std::string_view utf8Line) override { outer_.Diagnostic(utf8Line); }

 private:
  struct TimedKey {
    int64_t Tick = 0;
    int Side = 0;
    NetKeyEvent Event;
  };

  void BeginWait();
  int64_t TickStart(int64_t tick) const;
  // Begins the next tick: its hash, this side's keys sent, both sides' keys for it scheduled.
  void OpenNextTick();
  // Opens every tick that begins at or before the moment.
  void OpenThrough(int64_t micros);
  int64_t NextEventMicros() const;
  bool DeliverDueEvents();
  void Deliver(const TimedKey& key);

  NetSession& session_;
  Host& outer_;
  NetFront& front_;
  Options options_;
  int64_t now_ = 0;
  int64_t opened_ = -1;    // the last tick begun
  int64_t lastSent_ = -1;  // the last tick this side's keys went out for
  std::vector<NetKeyEvent> unsent_;
  std::vector<TimedKey> scheduled_;
  size_t next_ = 0;
  KeyRepeat repeat_;
  SideKeys sideKeys_;
  std::vector<std::function<void(int64_t)>> waitHooks_;
};

}  // namespace korvanex
