// The pads' mapping onto the players' keys, the title screen's level choice, presses and releases.
#include "input/gamepad_keys.h"

#include <algorithm>

namespace korvanex {
namespace {

// Works out the one set of keys that up to two pads hold down and feeds the changes to the key
// input. Update reduces each pad to its live controls, has TitleKeys or PadKeysInPlay map them
// according to the phase, and merges the results. It then releases what held_ has and the merged
// list lacks, and presses what is new, so a key goes down once however many updates it lasts. Its
// state carries over between calls, so Update must also see the pads when controls are let go.
bool Has(PadControls controls, PadControl control) {
  return controls.test(static_cast<size_t>(control));
}

bool IsFlagKey(Key key) {
  return key == Key::LeftCtrl || key == Key::LeftShift || key == Key::RightShift;
}

// Both pads can want the same key, as Enter when both hold Y: one entry gives one press, and the
// key comes up only when neither pad wants it.
void AddOnce(std::vector<Key>& keys, Key key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

}  // namespace

std::vector<Key> PadKeysInPlay(PadControls controls, int player) {
  struct Set {
    Key Left, Right, Thrust, Fire, Bomb, Shield;
  };
  static constexpr Set Sets[2] = {
      {Key::Kp4, Key::Kp6, Key::Kp8, Key::Space, Key::KpPlus, Key::RightShift},
      {Key::Digit1, Key::Digit3, Key::Digit2, Key::C, Key::B, Key::LeftShift},
  };
  const Set& set = Sets[player == 1 ? 1 : 0];
  std::vector<Key> keys;
  const bool boss = Has(controls, PadControl::Back) && Has(controls, PadControl::Start);
  // Start still adds Esc below, so Back with Start gives Ctrl and Esc; Back alone gives nothing.
  if (boss) keys.push_back(Key::LeftCtrl);
  if (Has(controls, PadControl::Shoulder)) keys.push_back(set.Shield);
  if (Has(controls, PadControl::Left)) keys.push_back(set.Left);
  if (Has(controls, PadControl::Right)) keys.push_back(set.Right);
  if (Has(controls, PadControl::Up) || Has(controls, PadControl::A)) keys.push_back(set.Thrust);
  if (Has(controls, PadControl::B)) keys.push_back(set.Fire);
  if (Has(controls, PadControl::X)) keys.push_back(set.Bomb);
  if (Has(controls, PadControl::Y)) keys.push_back(Key::Enter);
  if (Has(controls, PadControl::Start)) keys.push_back(Key::Escape);
  return keys;
}

std::vector<Key> GamepadKeys::TitleKeys(PadControls controls, PadControls pressedNow) {
  // Counts presses, not holding: a d-pad kept up moves one level, and the level stops at 9 and at
  // 0.
  if (Has(pressedNow, PadControl::DpadUp)) chosenLevel_ = std::min(chosenLevel_ + 1, 9);
  if (Has(pressedNow, PadControl::DpadDown)) chosenLevel_ = std::max(chosenLevel_ - 1, 0);
  std::vector<Key> keys;
  if (Has(controls, PadControl::Back) && Has(controls, PadControl::Start)) {
    keys = {Key::LeftCtrl, Key::Escape};  // the boss key leaves the program here too
  }
  if (Has(controls, PadControl::A)) {
    // Space starts at level 0, the digits of the top row at theirs.
    keys.push_back(chosenLevel_ == 0
                       ? Key::Space
                       : static_cast<Key>(static_cast<int>(Key::Digit1) + chosenLevel_ - 1));
  }
  return keys;
}

bool GamepadKeys::Update(const PadStates& pads, PlayPhase phase, int turnPlayer, KeyInput& input) {
  if (phase_ != phase) {
    // What is held now was meant for the screen before.
    if (phase_) {
      // On the very first update phase_ is empty and nothing becomes stale, so controls already
      // held count at once.
      for (int slot = 0; slot < Slots; ++slot) stale_[slot] = pads[slot].value_or(PadControls{});
    }
    if (phase == PlayPhase::TitleScreen) chosenLevel_ = 0;
    phase_ = phase;
  }
  const int connected = static_cast<int>(std::count_if(
      pads.begin(), pads.end(), [](const std::optional<PadControls>& pad) { return pad; }));
  std::vector<Key> wanted;
  for (int slot = 0; slot < Slots; ++slot) {
    const PadControls controls = pads[slot].value_or(PadControls{});
    // A stale control drops out once it is let go, so its next press is live. An A held across the
    // change is ignored until then.
    stale_[slot] &= controls;
    const PadControls live = controls & ~stale_[slot];
    const PadControls pressedNow = live & ~previous_[slot];
    previous_[slot] = live;
    // Skipped only after the slot's state was updated: a missing pad reads as no controls, which
    // clears its stale and previous bits.
    if (!pads[slot]) continue;
    const int player = connected == 1 ? turnPlayer : slot;
    const std::vector<Key> keys =
        phase == PlayPhase::TitleScreen ? TitleKeys(live, pressedNow) : PadKeysInPlay(live, player);
    for (const Key key : keys) AddOnce(wanted, key);
  }
  // Flag keys first, so that Ctrl is held before the Esc of the boss key.
  std::stable_partition(wanted.begin(), wanted.end(), IsFlagKey);
  bool changed = false;
  for (const Key key : std::vector<Key>(held_)) {
    if (std::find(wanted.begin(), wanted.end(), key) != wanted.end()) continue;
    input.Release(key);
    changed = true;
  }
  for (const Key key : wanted) {
    if (std::find(held_.begin(), held_.end(), key) != held_.end()) continue;
    // Each press takes over the key repeat, so of several keys going down together the last in
    // wanted repeats.
    input.PressOwn(key);
    changed = true;
  }
  held_ = wanted;
  return changed;
}

}  // namespace korvanex
