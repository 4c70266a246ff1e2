// Browser key positions (KeyboardEvent.code) as the USB usage codes the shared key map is written
// in.
#pragma once

#include <string_view>

namespace korvanex {

// The USB usage code of the key at the position a KeyboardEvent.code names; 0 for positions a PC
// keyboard lacks. The browser names the key left of Enter on European keyboards "Backslash" too.
constexpr int UsageFromDomCode(std::string_view code) {
  struct Entry {
    std::string_view Code;
    int Usage;
  };
  constexpr Entry Named[] = {
      {"Enter", 40},
      {"Escape", 41},
      {"Backspace", 42},
      {"Tab", 43},
      {"Space", 44},
      {"Minus", 45},
      {"Equal", 46},
      {"BracketLeft", 47},
      {"BracketRight", 48},
      {"Backslash", 49},
      {"Semicolon", 51},
      {"Quote", 52},
      {"Backquote", 53},
      {"Comma", 54},
      {"Period", 55},
      {"Slash", 56},
      {"CapsLock", 57},
      {"ScrollLock", 71},
      {"Insert", 73},
      {"Home", 74},
      {"PageUp", 75},
      {"Delete", 76},
      {"End", 77},
      {"PageDown", 78},
      {"ArrowRight", 79},
      {"ArrowLeft", 80},
      {"ArrowDown", 81},
      {"ArrowUp", 82},
      {"NumLock", 83},
      {"NumpadDivide", 84},
      {"NumpadMultiply", 85},
      {"NumpadSubtract", 86},
      {"NumpadAdd", 87},
      {"NumpadEnter", 88},
      {"Numpad0", 98},
      {"NumpadDecimal", 99},
      {"IntlBackslash", 100},
      {"ControlLeft", 224},
      {"ShiftLeft", 225},
      {"AltLeft", 226},
      {"ControlRight", 228},
      {"ShiftRight", 229},
      {"AltRight", 230},
  };
  for (const Entry& entry : Named) {
    if (entry.Code == code) return entry.Usage;
  }
  // Letters, digits, keypad digits and function keys by their number.
  const auto digitAfter = [&](std::string_view prefix, int first, int last) {
    if (!code.starts_with(prefix)) return -1;
    const std::string_view rest = code.substr(prefix.size());
    int value = 0;
    if (rest.empty() || rest.size() > 2) return -1;
    for (char c : rest) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value >= first && value <= last ? value : -1;
  };
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return 4 + (code[3] - 'A');
  }
  if (const int digit = digitAfter("Digit", 0, 9); digit >= 0) return digit == 0 ? 39 : 29 + digit;
  if (const int digit = digitAfter("Numpad", 1, 9); digit >= 0) return 88 + digit;
  if (const int number = digitAfter("F", 1, 12); number >= 0) return 57 + number;
  return 0;
}

}  // namespace korvanex
