// Lockstep: a tick begins only when both sides' keys for it are here; they take effect as it
// begins.
#include "net/net_host.h"

#include <algorithm>
#include <limits>

#include "gameplay/game_state.h"
#include "inspection/state_dump.h"
#include "pc/machine.h"

namespace korvanex {

// Runs a game on virtual time that can't pass a tick's start until both sides' keys for that tick
// are in. WaitUntil and IdlePoll are the only places that move now_; they call OpenNextTick, which
// sends this side's keys for a later tick, waits for the session and queues both sides' keys.
// DeliverDueEvents then hands queued keys and key repeats to the keyboard in time order. The
// constructor sends empty input for the first ticks: with a delay of 3, ticks 0, 1 and 2.
NetHost::NetHost(NetSession& session, Host& outer, NetFront& front, Options options)
    : session_(session), outer_(outer), front_(front), options_(options), repeat_(options.Repeat) {
  // The first ticks, before any key can have come through the delay, have none.
  for (int64_t tick = 0; tick < session_.InputDelay(); ++tick) {
    session_.SendLocal(static_cast<uint32_t>(tick), {});
    lastSent_ = tick;
  }
}

CalendarDate NetHost::Today() {
  const NetStart& start = session_.Start();
  return {start.Year, start.Month, start.Day};
}

int64_t NetHost::CurrentTick() const {
  return TicksSinceStartAt(session_.Start().StartTimeOfDayMicros, now_);
}

int64_t NetHost::TickStart(int64_t tick) const {
  return TickStartMicrosAt(session_.Start().StartTimeOfDayMicros, tick);
}

void NetHost::BeginWait() {
  const int64_t tick = CurrentTick();
  for (const auto& hook : waitHooks_) hook(tick);
}

void NetHost::OpenNextTick() {
  const int64_t tick = opened_ + 1;
  const auto wireTick = static_cast<uint32_t>(tick);
  if (options_.SpoilAtTick && tick == *options_.SpoilAtTick) Game.Score[0] ^= 0x40;
  // The hash is taken before this tick's keys are fetched, so it covers the state left by the
  // ticks before. With an interval of 9, ticks 0, 9 and 18 are hashed.
  if (tick % options_.HashInterval == 0) session_.OwnHash(wireTick, GameStateHash());
  front_.PaceTo(TickStart(tick), session_);
  if (session_.LocalSide() >= 0) {
    front_.CollectKeys(tick, unsent_);
    // Every tick goes out once, in order; keys wait for the next tick not yet sent (a delay that
    // just shrank sends nothing this tick).
    for (int64_t target = tick + session_.InputDelay(); lastSent_ < target;) {
      // At tick 10 with a delay of 3, tick 13 gets the keys. If the delay then grows to 5, tick 11
      // sends 14 with the keys and 15 and 16 empty; had it dropped to 1, the target 12 would lie
      // behind and the keys would stay in unsent_.
      ++lastSent_;
      session_.SendLocal(static_cast<uint32_t>(lastSent_), std::move(unsent_));
      unsent_.clear();
    }
  }
  session_.WaitForTick(wireTick);
  for (int side = 0; side < 2; ++side) {
    // Side 0 is queued before side 1, so keys of the same tick take effect in the same order in
    // both programs.
    for (const NetKeyEvent& event : session_.Take(side, wireTick)) {
      scheduled_.push_back({tick, side, event});
    }
  }
  opened_ = tick;
  // Delivered entries are dropped in bulk, once they number over 256 and make up more than half
  // the queue: 300 of 500 go, leaving 200.
  if (next_ > 256 && next_ * 2 > scheduled_.size()) {
    scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
  }
}

void NetHost::OpenThrough(int64_t micros) {
  while (TickStart(opened_ + 1) <= micros) OpenNextTick();
}

int64_t NetHost::NextEventMicros() const {
  const int64_t scripted = next_ < scheduled_.size() ? TickStart(scheduled_[next_].Tick)
                                                     : std::numeric_limits<int64_t>::max();
  return std::min(scripted, repeat_.NextRepeatMicros());
}

bool NetHost::DeliverDueEvents() {
  KeyboardModel& keyboard = Keyboard();
  bool delivered = false;
  for (;;) {
    const int64_t repeatAt = repeat_.NextRepeatMicros();
    const int64_t keyAt = next_ < scheduled_.size() ? TickStart(scheduled_[next_].Tick)
                                                    : std::numeric_limits<int64_t>::max();
    if (std::min(repeatAt, keyAt) > now_) break;
    if (repeatAt <= keyAt) {
      repeat_.DeliverDue(keyboard, repeatAt);
      delivered = true;
    } else {
      repeat_.DeliverDue(keyboard, keyAt);
      const TimedKey key = scheduled_[next_];
      ++next_;
      Deliver(key);
      delivered = true;
    }
  }
  return delivered;
}

void NetHost::Deliver(const TimedKey& key) {
  // Read at delivery, not when the key was queued, since the mapping is given the phase and player
  // of the moment the key takes effect.
  const KeyMoment moment{CurrentPlayPhase(), TurnPlayer(), GameMode(), NameEntryPlayer()};
  const std::optional<NetKeyEvent> event = sideKeys_.Map(key.Side, key.Event, moment);
  if (!event) return;
  KeyboardModel& keyboard = Keyboard();
  const auto physical = static_cast<Key>(event->Key);
  const std::optional<uint8_t> typed =
      event->HasTyped ? std::optional<uint8_t>(event->Typed) : std::nullopt;
  switch (event->What) {
    case NetKeyEvent::Op::Down:
      keyboard.KeyDown(physical, typed);
      repeat_.Pressed(physical, typed);
      break;
    case NetKeyEvent::Op::Up:
      keyboard.KeyUp(physical);
      repeat_.Released(physical);
      break;
    case NetKeyEvent::Op::Char:
      keyboard.TypeCharacter(event->Key);
      repeat_.Stop();
      break;
  }
}

void NetHost::WaitUntil(int64_t untilMicros, bool wakeOnInput) {
  BeginWait();
  for (;;) {
    if (DeliverDueEvents() && wakeOnInput) return;
    if (now_ >= untilMicros) return;
    const int64_t next = std::min(untilMicros, NextEventMicros());
    const int64_t boundary = TickStart(opened_ + 1);
    // Equality counts: a tick that begins just as the wait ends is opened here, and the next round
    // delivers its keys before returning.
    if (boundary <= next) {
      // The tick begins inside the wait: its keys are known before time reaches it. The hooks see
      // the program waiting there when the wait goes on past the tick's start.
      const int64_t before = now_;
      now_ = std::max(now_, boundary);
      OpenNextTick();
      if (boundary > before && boundary < std::min(untilMicros, NextEventMicros())) BeginWait();
      continue;
    }
    now_ = std::max(next, now_);
  }
}

void NetHost::IdlePoll() {
  BeginWait();
  OpenThrough(now_);
  // Keys already due end the poll with time unmoved. Otherwise it costs 1000 microseconds, and
  // ticks in that span are opened before now_ moves past them.
  if (DeliverDueEvents()) return;
  OpenThrough(now_ + 1000);
  now_ += 1000;
  DeliverDueEvents();
}

}  // namespace korvanex
