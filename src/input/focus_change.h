// What every front end does when its window loses the keyboard or gets it back.
#pragma once

#include <span>

#include "input/key_repeat.h"
#include "pc/keyboard.h"

namespace korvanex {

// The window lost the keyboard (another window took it, or it was minimised): every held key comes
// up and nothing repeats, so no Shift sticks; then, when `pauseOnFocusLoss` and the game allows it
// (TakeFocusPause), Esc is typed once to pause the turn. Answers whether it typed the Esc.
bool KeyboardFocusLost(KeyboardModel& model, KeyRepeat& repeat, bool pauseOnFocusLoss);

// Lets go of every key the model holds.
void ReleaseHeldKeys(KeyboardModel& model);

// The keyboard came back with these keys held: they count as held again (Shift, Ctrl and Alt set
// their bits) without typing anything or repeating, so that a paused game does not resume by
// itself.
void KeysHeldAgain(KeyboardModel& model, std::span<const Key> held);

}  // namespace korvanex
