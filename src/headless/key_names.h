// The names of physical keys and lock keys in input scripts.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace korvanex {

// a-z, 0-9, the unshifted punctuation keys as themselves, enter, esc, space, tab, backspace, the
// arrows, kp0-kp9, kpplus, kpminus, kpenter, f1-f12, lshift, rshift, ctrl, alt and a few more
// (case does not matter).
std::optional<Key> KeyByName(std::string_view name);
// numlock, capslock, scrolllock, insert.
std::optional<Key> LockKeyByName(std::string_view name);
// Every key name that is a word (not a single character, not f1-f12), for the manual's sake.
std::vector<std::string_view> KeyWordNames();

}  // namespace korvanex
