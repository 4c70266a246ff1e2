// Whose keys reach the game as what: player 2's keys become the second key set, and each side's
// keys count only where that player chooses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "net/net_message.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace korvanex {

// What the game is doing as a key takes effect (the same on every side at that moment).
struct KeyMoment {
  PlayPhase Phase = PlayPhase::Other;
  int TurnPlayer = 0;
  uint8_t Arrangement = 0;  // the game mode
  int NameEntry = -1;       // the player typing a name, -1 for none
};

class SideKeys {
 public:
  // The event of `side` (0 player 1, 1 player 2) as it reaches the game, or nullopt when it does
  // not count now. A key let go reaches the game as the key its press became, whenever that was.
  std::optional<NetKeyEvent> Map(int side, const NetKeyEvent& event, const KeyMoment& moment);
  // The second key set's key for one of the first set's (itself for a key of the second set);
  // Key::None when player 1's set has no such key.
  static Key SecondSetKey(Key key);

 private:
  bool Counts(int side, Key key, const KeyMoment& moment) const;
  // The key each side's held key went down as (Key::None: not delivered).
  std::array<std::array<Key, 256>, 2> downAs_{};
  std::array<bool, 2> ctrlHeld_{};
};

}  // namespace korvanex
