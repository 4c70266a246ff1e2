// A PC keyboard's own repeat for held keys, shared by every front end and driven by its clock.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "pc/keyboard.h"

namespace korvanex {

// The typematic rate: the first repeat this long after the press, then `CentiHertz` / 100
// repeats a second. The PC/AT's default is 500 ms and 10.9 a second; a rate of 0 repeats nothing.
struct KeyRepeatRate {
  int DelayMillis = 500;
  int CentiHertz = 1090;
  bool operator==(const KeyRepeatRate&) const = default;
};

// "DELAY_MS,RATE" as the config file writes it ("500,10.9"; a rate of 0 repeats nothing); nullopt
// when it is not one: a delay of 0 to 10000 ms, a rate of 0 to 100 a second with at most two
// decimals.
std::optional<KeyRepeatRate> ParseKeyRepeatRate(std::string_view text);
std::string KeyRepeatRateText(KeyRepeatRate rate);

// Repeats the most recently pressed key while it is held, as the keyboard's controller did: only
// that key, none for Shift, Ctrl, Alt and the lock keys (pressing one of them stops the repeat
// of the key held before, which does not resume). Each repeat reaches the model as the press did:
// the same key with the same character from the desktop's layout, or the same character alone.
// The front end gives its clock with every DeliverDue; a press counts from the time given last.
class KeyRepeat {
 public:
  static constexpr int64_t Never = std::numeric_limits<int64_t>::max();

  explicit KeyRepeat(KeyRepeatRate rate = {}) : rate_(rate) {}

  void SetRate(KeyRepeatRate rate) { rate_ = rate; }
  KeyRepeatRate Rate() const { return rate_; }

  // A fresh press (not one of the desktop's own repeats) reached the model as KeyDown(key, typed).
  void Pressed(Key key, std::optional<uint8_t> typed);
  // The press of `key` typed `cp437` without the key (a character the layout makes with AltGr).
  void PressedTyping(Key key, uint8_t cp437);
  void Released(Key key);
  // Nothing repeats any more (the keyboard was lost, or every key let go).
  void Stop() { repeating_.reset(); }

  // The host's moment of the next repeat, Never when no key repeats.
  int64_t NextRepeatMicros() const;
  // Feeds the model every repeat due at or before nowMicros and takes nowMicros as the time of the
  // presses that follow; answers whether a repeat was fed. After a long stall only a buffer's
  // worth is fed, as the keyboard model could not keep more.
  bool DeliverDue(KeyboardModel& model, int64_t nowMicros);

 private:
  struct Repeating {
    Key Physical = Key::None;
    std::optional<uint8_t> Typed;
    bool CharacterOnly = false;
    int64_t PressedMicros = 0;
    int64_t Count = 0;  // repeats fed so far
  };

  void Begin(Key key, std::optional<uint8_t> typed, bool characterOnly);
  int64_t RepeatMicros(const Repeating& repeating, int64_t index) const;

  KeyRepeatRate rate_;
  std::optional<Repeating> repeating_;
  int64_t nowMicros_ = 0;
};

}  // namespace korvanex
