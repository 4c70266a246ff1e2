// Physical keys of the desktop's keyboard (USB usage codes, which SDL scancodes equal) as PC keys.
#pragma once

#include <array>
#include <cstdint>

#include "pc/keyboard.h"

namespace korvanex {

namespace key_map_detail {

struct UsageKey {
  int Usage;
  Key Physical;
};

// By position, as the PC keyboard has them; the keypad stays the keypad whatever the desktop's
// Num Lock says (the program's own Num Lock bit decides what its keys give).
inline constexpr UsageKey UsageKeys[] = {
    {4, Key::A},
    {5, Key::B},
    {6, Key::C},
    {7, Key::D},
    {8, Key::E},
    {9, Key::F},
    {10, Key::G},
    {11, Key::H},
    {12, Key::I},
    {13, Key::J},
    {14, Key::K},
    {15, Key::L},
    {16, Key::M},
    {17, Key::N},
    {18, Key::O},
    {19, Key::P},
    {20, Key::Q},
    {21, Key::R},
    {22, Key::S},
    {23, Key::T},
    {24, Key::U},
    {25, Key::V},
    {26, Key::W},
    {27, Key::X},
    {28, Key::Y},
    {29, Key::Z},
    {30, Key::Digit1},
    {31, Key::Digit2},
    {32, Key::Digit3},
    {33, Key::Digit4},
    {34, Key::Digit5},
    {35, Key::Digit6},
    {36, Key::Digit7},
    {37, Key::Digit8},
    {38, Key::Digit9},
    {39, Key::Digit0},
    {40, Key::Enter},
    {41, Key::Escape},
    {42, Key::Backspace},
    {43, Key::Tab},
    {44, Key::Space},
    {45, Key::Minus},
    {46, Key::Equals},
    {47, Key::LeftBracket},
    {48, Key::RightBracket},
    {49, Key::Backslash},
    {50, Key::Backslash},  // the key left of Enter on European keyboards ("#" on German ones)
    {51, Key::Semicolon},
    {52, Key::Apostrophe},
    {53, Key::Grave},
    {54, Key::Comma},
    {55, Key::Period},
    {56, Key::Slash},
    {57, Key::CapsLock},
    {58, Key::F1},
    {59, Key::F2},
    {60, Key::F3},
    {61, Key::F4},
    {62, Key::F5},
    {63, Key::F6},
    {64, Key::F7},
    {65, Key::F8},
    {66, Key::F9},
    {67, Key::F10},
    {68, Key::F11},
    {69, Key::F12},
    {71, Key::ScrollLock},
    {73, Key::Insert},
    {74, Key::Home},
    {75, Key::PageUp},
    {76, Key::Delete},
    {77, Key::End},
    {78, Key::PageDown},
    {79, Key::Right},
    {80, Key::Left},
    {81, Key::Down},
    {82, Key::Up},
    {83, Key::NumLock},
    {84, Key::KpDivide},
    {85, Key::KpMultiply},
    {86, Key::KpMinus},
    {87, Key::KpPlus},
    {88, Key::KpEnter},
    {89, Key::Kp1},
    {90, Key::Kp2},
    {91, Key::Kp3},
    {92, Key::Kp4},
    {93, Key::Kp5},
    {94, Key::Kp6},
    {95, Key::Kp7},
    {96, Key::Kp8},
    {97, Key::Kp9},
    {98, Key::Kp0},
    {99, Key::KpPeriod},
    {100, Key::Iso102},  // "<" beside the left Shift on European keyboards
    {224, Key::LeftCtrl},
    {225, Key::LeftShift},
    {226, Key::LeftAlt},
    {228, Key::RightCtrl},
    {229, Key::RightShift},
    {230, Key::RightAlt},
};

inline constexpr std::array<Key, 256> BuildUsageTable() {
  std::array<Key, 256> table{};
  for (const UsageKey& entry : UsageKeys) table[entry.Usage] = entry.Physical;
  return table;
}

inline constexpr std::array<Key, 256> UsageTable = BuildUsageTable();

}  // namespace key_map_detail

// The PC key at the position of a USB usage code; Key::None for keys a PC keyboard lacks.
constexpr Key KeyFromUsage(int usage) {
  if (usage < 0 || usage >= static_cast<int>(key_map_detail::UsageTable.size())) return Key::None;
  return key_map_detail::UsageTable[usage];
}

// Keys whose character comes from the desktop's layout: the main block's printing keys. All others
// (keypad, cursor block, function, editing and modifier keys) are the model's own.
constexpr bool TakesLayoutCharacter(Key key) {
  const auto code = static_cast<uint8_t>(key);
  const bool letterRows =
      (code >= static_cast<uint8_t>(Key::Digit1) && code <= static_cast<uint8_t>(Key::Equals)) ||
      (code >= static_cast<uint8_t>(Key::Q) && code <= static_cast<uint8_t>(Key::RightBracket)) ||
      (code >= static_cast<uint8_t>(Key::A) && code <= static_cast<uint8_t>(Key::Grave)) ||
      (code >= static_cast<uint8_t>(Key::Backslash) && code <= static_cast<uint8_t>(Key::Slash));
  return letterRows || key == Key::Space || key == Key::Iso102;
}

}  // namespace korvanex
