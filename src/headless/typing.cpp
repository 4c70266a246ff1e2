// The US keyboard layout for typed ASCII, and typing UTF-8 text on the keyboard model.
#include "headless/typing.h"

#include <array>
#include <cstdint>
#include <optional>

#include "pc/cp437.h"

namespace korvanex {
namespace {

// The US layout the keyboard model types when no desktop character is given, read back from the
// model: for each printable ASCII character the main-block key that types it, unshifted if it can.
// Characters no key gives (such as "@", since Shift with 2 gives the double quote) are typed as
// characters without a key.
std::array<std::optional<UsKeyStroke>, 128> UsStrokesOfTheModel() {
  std::array<std::optional<UsKeyStroke>, 128> strokes{};
  KeyboardModel model;
  for (const bool shifted : {false, true}) {
    model.SetFlags(shifted ? FlagLeftShift : 0);
    for (int code = static_cast<int>(Key::Escape); code <= static_cast<int>(Key::Space); ++code) {
      const auto key = static_cast<Key>(code);
      if (key == Key::KpMultiply) continue;  // a keypad key, not one for typing
      const std::optional<KeyEntry> entry = model.Translate(key, std::nullopt);
      if (!entry || entry->Character < 32 || entry->Character > 126) continue;
      std::optional<UsKeyStroke>& stroke = strokes[entry->Character];
      if (!stroke) stroke = UsKeyStroke{key, shifted};
    }
  }
  return strokes;
}

void Stroke(KeyboardModel& keyboard, UsKeyStroke stroke, char typed) {
  const bool addShift =
      stroke.Shifted && !keyboard.IsHeld(Key::LeftShift) && !keyboard.IsHeld(Key::RightShift);
  if (addShift) keyboard.KeyDown(Key::LeftShift);
  keyboard.KeyDown(stroke.Physical, static_cast<uint8_t>(typed));
  keyboard.KeyUp(stroke.Physical);
  if (addShift) keyboard.KeyUp(Key::LeftShift);
}

}  // namespace

std::optional<UsKeyStroke> UsKeyFor(char ascii) {
  static const std::array<std::optional<UsKeyStroke>, 128> strokes = UsStrokesOfTheModel();
  const auto code = static_cast<unsigned char>(ascii);
  return code < strokes.size() ? strokes[code] : std::nullopt;
}

void TypeText(KeyboardModel& keyboard, std::string_view utf8) {
  for (const char c : Utf8ToCp437(utf8)) {
    const auto stroke = static_cast<unsigned char>(c) < 0x80 ? UsKeyFor(c) : std::nullopt;
    if (stroke) {
      Stroke(keyboard, *stroke, c);
    } else {
      keyboard.TypeCharacter(static_cast<uint8_t>(c));
    }
  }
}

}  // namespace korvanex
