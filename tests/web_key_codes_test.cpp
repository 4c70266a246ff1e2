// The browser's key positions reach the same PC keys as the window's scancodes.
#include <gtest/gtest.h>

#include <string_view>

#include "input/key_map.h"
#include "web/dom_key_codes.h"

namespace korvanex {
namespace {

struct DomKey {
  std::string_view Code;
  Key Expected;
};

// Every position the window maps, by the name the browser gives it.
constexpr DomKey DomKeys[] = {
    {"KeyA", Key::A},
    {"KeyZ", Key::Z},
    {"KeyY", Key::Y},  // by position: "Z" on a German keyboard
    {"Digit1", Key::Digit1},
    {"Digit9", Key::Digit9},
    {"Digit0", Key::Digit0},
    {"Minus", Key::Minus},
    {"Equal", Key::Equals},
    {"BracketLeft", Key::LeftBracket},
    {"BracketRight", Key::RightBracket},
    {"Backslash", Key::Backslash},
    {"Semicolon", Key::Semicolon},
    {"Quote", Key::Apostrophe},
    {"Backquote", Key::Grave},
    {"Comma", Key::Comma},
    {"Period", Key::Period},
    {"Slash", Key::Slash},
    {"IntlBackslash", Key::Iso102},
    {"Enter", Key::Enter},
    {"Escape", Key::Escape},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Space", Key::Space},
    {"CapsLock", Key::CapsLock},
    {"NumLock", Key::NumLock},
    {"ScrollLock", Key::ScrollLock},
    {"F1", Key::F1},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},
    {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},
    {"Numpad0", Key::Kp0},
    {"Numpad1", Key::Kp1},
    {"Numpad5", Key::Kp5},
    {"Numpad9", Key::Kp9},
    {"NumpadDecimal", Key::KpPeriod},
    {"NumpadAdd", Key::KpPlus},
    {"NumpadSubtract", Key::KpMinus},
    {"NumpadMultiply", Key::KpMultiply},
    {"NumpadDivide", Key::KpDivide},
    {"NumpadEnter", Key::KpEnter},
    {"ShiftLeft", Key::LeftShift},
    {"ShiftRight", Key::RightShift},
    {"ControlLeft", Key::LeftCtrl},
    {"ControlRight", Key::RightCtrl},
    {"AltLeft", Key::LeftAlt},
    {"AltRight", Key::RightAlt},
    // Positions a PC keyboard lacks, and names that are no position.
    {"MetaLeft", Key::None},
    {"F13", Key::None},
    {"Numpad10", Key::None},
    {"KeyAA", Key::None},
    {"Digit", Key::None},
    {"", Key::None},
    {"Unidentified", Key::None},
};

TEST(WebKeyCodes, ReachTheWindowsKeysByPosition) {
  for (const DomKey& key : DomKeys) {
    EXPECT_EQ(KeyFromUsage(UsageFromDomCode(key.Code)), key.Expected) << key.Code;
  }
}

}  // namespace
}  // namespace korvanex
