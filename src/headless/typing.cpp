// The US keyboard layout for typed ASCII, and typing UTF-8 text on the keyboard model.
#include "headless/typing.h"

#include <array>
#include <cstdint>

#include "shell/cp437.h"

namespace korvanex {
namespace {

// Unshifted and shifted characters of the US keys besides letters and digits.
struct PunctuationKey {
  char Plain;
  char Shifted;
  Key Physical;
};
constexpr std::array<PunctuationKey, 11> PunctuationKeys = {{
    {'-', '_', Key::Minus},
    {'=', '+', Key::Equals},
    {'[', '{', Key::LeftBracket},
    {']', '}', Key::RightBracket},
    {';', ':', Key::Semicolon},
    {'\'', '"', Key::Apostrophe},
    {'`', '~', Key::Grave},
    {'\\', '|', Key::Backslash},
    {',', '<', Key::Comma},
    {'.', '>', Key::Period},
    {'/', '?', Key::Slash},
}};

// Shifted digit row, "!" on 1 through ")" on 0.
constexpr std::string_view ShiftedDigits = "!@#$%^&*()";

constexpr std::array<Key, 26> LetterKeys = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G,
                                            Key::H, Key::I, Key::J, Key::K, Key::L, Key::M, Key::N,
                                            Key::O, Key::P, Key::Q, Key::R, Key::S, Key::T, Key::U,
                                            Key::V, Key::W, Key::X, Key::Y, Key::Z};

Key DigitKey(int digit) {
  // Digit1..Digit9 then Digit0 follow each other.
  return digit == 0 ? Key::Digit0 : static_cast<Key>(static_cast<uint8_t>(Key::Digit1) + digit - 1);
}

void Stroke(KeyboardModel& keyboard, UsKeyStroke stroke, char typed) {
  const bool addShift =
      stroke.Shifted && !keyboard.IsHeld(Key::LeftShift) && !keyboard.IsHeld(Key::RightShift);
  if (addShift) keyboard.KeyDown(Key::LeftShift);
  // Shifted top-row digits come from the model's own US layout: given as typed characters they
  // would meet the German rule for Shift with 1, 2 and 3 ("@" would arrive as the double quote).
  const bool shiftedDigit =
      stroke.Shifted && stroke.Physical >= Key::Digit1 && stroke.Physical <= Key::Digit0;
  keyboard.KeyDown(stroke.Physical, shiftedDigit
                                        ? std::nullopt
                                        : std::optional<uint8_t>(static_cast<uint8_t>(typed)));
  keyboard.KeyUp(stroke.Physical);
  if (addShift) keyboard.KeyUp(Key::LeftShift);
}

}  // namespace

std::optional<UsKeyStroke> UsKeyFor(char ascii) {
  if (ascii >= 'a' && ascii <= 'z') return UsKeyStroke{LetterKeys[ascii - 'a'], false};
  if (ascii >= 'A' && ascii <= 'Z') return UsKeyStroke{LetterKeys[ascii - 'A'], true};
  if (ascii >= '0' && ascii <= '9') return UsKeyStroke{DigitKey(ascii - '0'), false};
  if (const auto at = ShiftedDigits.find(ascii); at != std::string_view::npos) {
    return UsKeyStroke{DigitKey(static_cast<int>((at + 1) % 10)), true};
  }
  if (ascii == ' ') return UsKeyStroke{Key::Space, false};
  for (const PunctuationKey& key : PunctuationKeys) {
    if (ascii == key.Plain) return UsKeyStroke{key.Physical, false};
    if (ascii == key.Shifted) return UsKeyStroke{key.Physical, true};
  }
  return std::nullopt;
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
