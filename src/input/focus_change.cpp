// Losing and regaining the keyboard: keys let go, the pause typed once, held keys counted again.
#include "input/focus_change.h"

#include "pc/machine.h"

namespace korvanex {
namespace {

bool IsShiftCtrlAlt(Key key) {
  return key == Key::LeftShift || key == Key::RightShift || key == Key::LeftCtrl ||
         key == Key::RightCtrl || key == Key::LeftAlt || key == Key::RightAlt;
}

}  // namespace

void ReleaseHeldKeys(KeyboardModel& model) {
  for (int code = 1; code < 256; ++code) {
    const auto key = static_cast<Key>(code);
    if (model.IsHeld(key)) model.KeyUp(key);
  }
}

bool KeyboardFocusLost(KeyboardModel& model, KeyRepeat& repeat, bool pauseOnFocusLoss) {
  repeat.Stop();
  ReleaseHeldKeys(model);
  if (!pauseOnFocusLoss || !TakeFocusPause()) return false;
  model.KeyDown(Key::Escape);
  model.KeyUp(Key::Escape);
  return true;
}

void KeysHeldAgain(KeyboardModel& model, std::span<const Key> held) {
  // Only the flag keys change what the program sees of a held key; the others would type.
  for (const Key key : held) {
    if (IsShiftCtrlAlt(key) && !model.IsHeld(key)) model.KeyDown(key);
  }
}

}  // namespace korvanex
