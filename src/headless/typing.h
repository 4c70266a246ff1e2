// Typing text on the keyboard model: ASCII on the US-layout keys, the rest as code page 437.
#pragma once

#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace korvanex {

// The US-layout key that types an ASCII character, and whether Shift is needed for it.
struct UsKeyStroke {
  Key Physical = Key::None;
  bool Shifted = false;
};
std::optional<UsKeyStroke> UsKeyFor(char ascii);

// Types each character of the UTF-8 text in turn (down and up at the same moment): ASCII on its US
// key, other characters as their code page 437 byte ("?" for those the code page lacks).
void TypeText(KeyboardModel& keyboard, std::string_view utf8);

}  // namespace korvanex
