// Script key names: letters, digits and punctuation as themselves, the rest by a word.
#include "headless/key_names.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "headless/typing.h"

namespace korvanex {
namespace {

using NamedKey = std::pair<std::string_view, Key>;

// Words must be in lower case, since Find lowers only the name it is given. Two words may share a
// key, as "esc" and "escape" do.
constexpr NamedKey WordKeys[] = {
    {"enter", Key::Enter},
    {"esc", Key::Escape},
    {"escape", Key::Escape},
    {"space", Key::Space},
    {"tab", Key::Tab},
    {"backspace", Key::Backspace},
    {"up", Key::Up},
    {"down", Key::Down},
    {"left", Key::Left},
    {"right", Key::Right},
    {"kpplus", Key::KpPlus},
    {"kpminus", Key::KpMinus},
    {"kpenter", Key::KpEnter},
    {"kpperiod", Key::KpPeriod},
    {"kpmultiply", Key::KpMultiply},
    {"kpdivide", Key::KpDivide},
    {"lshift", Key::LeftShift},
    {"rshift", Key::RightShift},
    {"ctrl", Key::LeftCtrl},
    {"rctrl", Key::RightCtrl},
    {"alt", Key::LeftAlt},
    {"ralt", Key::RightAlt},
    {"insert", Key::Insert},
    {"delete", Key::Delete},
    {"home", Key::Home},
    {"end", Key::End},
    {"pageup", Key::PageUp},
    {"pagedown", Key::PageDown},
    {"numlock", Key::NumLock},
    {"capslock", Key::CapsLock},
    {"scrolllock", Key::ScrollLock},
    {"kp0", Key::Kp0},
    {"kp1", Key::Kp1},
    {"kp2", Key::Kp2},
    {"kp3", Key::Kp3},
    {"kp4", Key::Kp4},
    {"kp5", Key::Kp5},
    {"kp6", Key::Kp6},
    {"kp7", Key::Kp7},
    {"kp8", Key::Kp8},
    {"kp9", Key::Kp9},
};

constexpr NamedKey LockKeys[] = {
    {"numlock", Key::NumLock},
    {"capslock", Key::CapsLock},
    {"scrolllock", Key::ScrollLock},
    {"insert", Key::Insert},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::optional<Key> Find(std::string_view name, const auto& table) {
  const std::string lower = Lower(name);
  for (const auto& [word, key] : table) {
    if (word == lower) return key;
  }
  return std::nullopt;
}

// Takes "f1" to "f12", already lower-cased by the caller; anything after the digits makes the name
// invalid.
std::optional<Key> FunctionKey(std::string_view lower) {
  if (lower.size() < 2 || lower[0] != 'f') return std::nullopt;
  int number = 0;
  for (const char c : lower.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
    // Stopping here keeps a long run of digits from overflowing: "f999" ends at 99.
    if (number > 12) return std::nullopt;
  }
  // Refuses "f0" and also a leading zero, as in "f01".
  if (lower[1] == '0' || number < 1) return std::nullopt;
  // Relies on F1 to F10 having consecutive values in Key: "f7" gives F1 + 6. F11 and F12 are named
  // outright, so they may lie elsewhere.
  if (number <= 10) return static_cast<Key>(static_cast<uint8_t>(Key::F1) + number - 1);
  return number == 11 ? Key::F11 : Key::F12;
}

}  // namespace

// One-character names are settled here and never reach the word table; an empty name falls through
// both lookups and gives nullopt.
std::optional<Key> KeyByName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    // A single character names the key that types it without Shift.
    const std::optional<UsKeyStroke> stroke = UsKeyFor(c);
    // "A" and "a" name the same key, while "!" is refused because it needs Shift. A blank must be
    // written as "space".
    if (stroke && !stroke->Shifted && c != ' ') return stroke->Physical;
    return std::nullopt;
  }
  if (const auto key = Find(name, WordKeys)) return key;
  return FunctionKey(Lower(name));
}

std::optional<Key> LockKeyByName(std::string_view name) {
  return Find(name, LockKeys);
}

// Lists the words in table order, aliases included, but not the function keys or single
// characters. The views point at string literals, so they stay valid.
std::vector<std::string_view> KeyWordNames() {
  std::vector<std::string_view> names;
  for (const auto& [word, key] : WordKeys) names.push_back(word);
  return names;
}

}  // namespace korvanex
