// The rules of whose key counts: the title and its options are player 1's, a score's name is its
// player's, play keys are the player's whose ship they steer, the boss key is everybody's.
#include "net/side_keys.h"

namespace korvanex {
namespace {

bool IsCtrl(Key key) {
  return key == Key::LeftCtrl || key == Key::RightCtrl;
}

}  // namespace

Key SideKeys::SecondSetKey(Key key) {
  switch (key) {
    case Key::Left:
    case Key::Kp4:
    case Key::Digit4:
    case Key::Digit1:
      return Key::Digit1;
    case Key::Right:
    case Key::Kp6:
    case Key::Digit6:
    case Key::Digit3:
      return Key::Digit3;
    case Key::Up:
    case Key::Down:
    case Key::Kp5:
    case Key::Kp8:
    case Key::Digit5:
    case Key::Digit8:
    case Key::Digit2:
      return Key::Digit2;
    case Key::Kp0:
    case Key::Insert:
    case Key::Digit0:
    case Key::Tab:
      return Key::Tab;
    case Key::Space:
    case Key::C:
      return Key::C;
    case Key::KpPlus:
    case Key::B:
      return Key::B;
    case Key::RightShift:
    case Key::LeftShift:
      return Key::LeftShift;
    default:
      return Key::None;
  }
}

bool SideKeys::Counts(int side, Key key, const KeyMoment& moment) const {
  // Ctrl, and Esc with that side's Ctrl, end the game for both (the boss key).
  if (IsCtrl(key) || (key == Key::Escape && ctrlHeld_[side])) return true;
  if (moment.NameEntry >= 0) return moment.NameEntry == side;
  if (side == 0) {
    // In turns, player 2's turn is his alone (Esc, the pause, is everybody's).
    return !(moment.Phase == PlayPhase::TurnRunning && moment.Arrangement == 1 &&
             moment.TurnPlayer == 1 && key != Key::Escape);
  }
  if (moment.Phase != PlayPhase::TurnRunning || moment.Arrangement == 0) return false;
  if (moment.Arrangement == 1 && moment.TurnPlayer == 0) return key == Key::Escape;
  return key == Key::Escape || SecondSetKey(key) != Key::None;
}

std::optional<NetKeyEvent> SideKeys::Map(int side, const NetKeyEvent& event,
                                         const KeyMoment& moment) {
  if (side < 0 || side > 1) return std::nullopt;
  if (event.What == NetKeyEvent::Op::Char) {
    // Characters without a key come from name entry (a desktop layout's own letters).
    if (moment.NameEntry >= 0) {
      if (moment.NameEntry == side) return event;
      return std::nullopt;
    }
    if (side == 0) return event;
    return std::nullopt;
  }
  const auto key = static_cast<Key>(event.Key);
  Key& downAs = downAs_[side][event.Key];
  if (IsCtrl(key)) ctrlHeld_[side] = event.What == NetKeyEvent::Op::Down;
  if (event.What == NetKeyEvent::Op::Up) {
    if (downAs == Key::None) return std::nullopt;
    NetKeyEvent up = event;
    up.Key = static_cast<uint8_t>(downAs);
    downAs = Key::None;
    return up;
  }
  if (!Counts(side, key, moment)) return std::nullopt;
  NetKeyEvent down = event;
  const bool playKey =
      side == 1 && moment.Phase == PlayPhase::TurnRunning && SecondSetKey(key) != Key::None;
  if (playKey && SecondSetKey(key) != key) {
    // Player 1's key on player 2's keyboard: the second set's key, typed as the model types it.
    down.Key = static_cast<uint8_t>(SecondSetKey(key));
    down.HasTyped = false;
    down.Typed = 0;
  }
  downAs = static_cast<Key>(down.Key);
  return down;
}

}  // namespace korvanex
