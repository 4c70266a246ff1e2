// Gamepads as the game's keys: what each player's pad holds down, on every screen.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "input/key_input.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace korvanex {

// A pad's controls, named as SDL's game controller names them; the stick counts with the d-pad.
enum class PadControl : uint8_t {
  Left,
  Right,
  Up,      // stick or d-pad up
  DpadUp,  // the d-pad alone, for the title screen's choice of a level
  DpadDown,
  A,
  B,
  X,
  Y,
  Shoulder,  // either shoulder button
  Start,
  Back,
};
inline constexpr int PadControlCount = 12;
using PadControls = std::bitset<PadControlCount>;

inline PadControls Controls(std::initializer_list<PadControl> held) {
  PadControls controls;
  for (const PadControl control : held) controls.set(static_cast<size_t>(control));
  return controls;
}

// The keys a pad holds for the player it plays (0: the keypad set, 1: the second player's) in
// play and on every screen but the title screen: left and right turn, up or A thrusts, B fires,
// X is the smart bomb, a shoulder button the shield, Y jumps (Enter), Start pauses (Esc), Back
// with Start is the boss key (Ctrl held, then Esc). Flag keys come first.
std::vector<Key> PadKeysInPlay(PadControls controls, int player);

// Turns the pads' controls into presses and releases of those very keys, through the same key
// input (and so the same key repeat) as the keyboard. The first pad plays player 1, the second
// player 2; a pad alone plays whoever's turn it is. On the title screen the d-pad's up and down
// choose the level (0 to 9) and A starts the game at it. Controls held when the game's phase
// changes count only once they have been let go, so that the key of one screen does not go on
// as another's.
class GamepadKeys {
 public:
  static constexpr int Slots = 2;
  using PadStates = std::array<std::optional<PadControls>, Slots>;

  // The controls of the pads in each slot now; answers whether a key went down or up.
  bool Update(const PadStates& pads, PlayPhase phase, int turnPlayer, KeyInput& input);
  // The level A starts on the title screen.
  int ChosenLevel() const { return chosenLevel_; }

 private:
  std::vector<Key> TitleKeys(PadControls controls, PadControls pressedNow);

  std::vector<Key> held_;
  std::array<PadControls, Slots> previous_{};
  std::array<PadControls, Slots> stale_{};
  std::optional<PlayPhase> phase_;
  int chosenLevel_ = 0;
};

}  // namespace korvanex
