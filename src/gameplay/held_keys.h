// The keyboard-flag tests of play: Ctrl held (boss key, end box) and Scroll Lock on (gravity).
#pragma once

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace korvanex {

inline bool CtrlHeld() {
  return (KeyFlags() & FlagCtrl) != 0;
}
inline bool ScrollLockOn() {
  return (KeyFlags() & FlagScrollLock) != 0;
}

}  // namespace korvanex
