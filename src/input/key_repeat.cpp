// The typematic repeat: which key repeats, when its repeats fall due, and the rate's text form.
#include "input/key_repeat.h"

#include <charconv>

namespace korvanex {
namespace {

// Keeps at most one repeating key and feeds its repeats to the keyboard model as they fall due. A
// press replaces the repeating key through Begin, and DeliverDue works through the repeats up to
// the time it is given. That time also stamps later presses, so DeliverDue has to run with the
// current clock before new presses come in. Due times are computed from the press and a repeat
// number, so rounding does not add up. The rate's text form is parsed and written here too, with
// the rate in hundredths of a repeat a second.
constexpr int MaxDelayMillis = 10000;
constexpr int MaxCentiHertz = 10000;

// Keys whose repeats the BIOS ignores: they only change the flag byte.
bool NeverRepeats(Key key) {
  switch (key) {
    case Key::LeftShift:
    case Key::RightShift:
    case Key::LeftCtrl:
    case Key::RightCtrl:
    case Key::LeftAlt:
    case Key::RightAlt:
    case Key::CapsLock:
    case Key::NumLock:
    case Key::ScrollLock:
      return true;
    default:
      return false;
  }
}

std::optional<int> ParseWhole(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "10x" stops before the end, and a value too big for int
  // sets the error.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "10", "10.9" or "10.95" as hundredths.
std::optional<int> ParseHundredths(std::string_view text) {
  const size_t point = text.find('.');
  const std::optional<int> whole = ParseWhole(text.substr(0, point));
  // Bounding the whole part first keeps the multiplication by 100 from overflowing.
  if (!whole || *whole < 0 || *whole > MaxCentiHertz / 100) return std::nullopt;
  int hundredths = *whole * 100;
  if (point != std::string_view::npos) {
    const std::string_view decimals = text.substr(point + 1);
    if (decimals.empty() || decimals.size() > 2) return std::nullopt;
    for (const char c : decimals) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    // A single decimal counts as tenths: "10.9" gives 1000 + 90 = 1090, "10.95" gives 1095.
    hundredths += (decimals[0] - '0') * 10 + (decimals.size() > 1 ? decimals[1] - '0' : 0);
  }
  return hundredths;
}

}  // namespace

std::optional<KeyRepeatRate> ParseKeyRepeatRate(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<int> delay = ParseWhole(Trimmed(text.substr(0, comma)));
  const std::optional<int> rate = ParseHundredths(Trimmed(text.substr(comma + 1)));
  // The rate is checked again because "100.01" passes the whole-part limit but comes to 10001.
  if (!delay || *delay < 0 || *delay > MaxDelayMillis || !rate || *rate > MaxCentiHertz) {
    return std::nullopt;
  }
  return KeyRepeatRate{*delay, *rate};
}

// Trailing zeros are dropped: 1090 gives "10.9", 1005 "10.05" and 1000 "10".
std::string KeyRepeatRateText(KeyRepeatRate rate) {
  std::string text = std::to_string(rate.DelayMillis) + "," + std::to_string(rate.CentiHertz / 100);
  const int hundredths = rate.CentiHertz % 100;
  if (hundredths != 0) {
    text += '.';
    text += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
  }
  return text;
}

void KeyRepeat::Begin(Key key, std::optional<uint8_t> typed, bool characterOnly) {
  if (NeverRepeats(key) || key == Key::None) {
    repeating_.reset();
    return;
  }
  repeating_ = Repeating{key, typed, characterOnly, nowMicros_, 0};
}

void KeyRepeat::Pressed(Key key, std::optional<uint8_t> typed) {
  Begin(key, typed, false);
}

void KeyRepeat::PressedTyping(Key key, uint8_t cp437) {
  Begin(key, cp437, true);
}

void KeyRepeat::Released(Key key) {
  if (repeating_ && repeating_->Physical == key) repeating_.reset();
}

// Index 0 falls due when the delay ends. At 500 ms and 1090, a press at 0 repeats at 500000,
// 591743 and 683486 us. CentiHertz must not be 0 here; NextRepeatMicros answers Never before it
// gets that far.
int64_t KeyRepeat::RepeatMicros(const Repeating& repeating, int64_t index) const {
  // Exact in whole microseconds: repeat n comes n periods of 1e8 / CentiHertz us after the first.
  return repeating.PressedMicros + int64_t{rate_.DelayMillis} * 1000 +
         index * 100000000 / rate_.CentiHertz;
}

int64_t KeyRepeat::NextRepeatMicros() const {
  if (!repeating_ || rate_.CentiHertz <= 0) return Never;
  return RepeatMicros(*repeating_, repeating_->Count);
}

bool KeyRepeat::DeliverDue(KeyboardModel& model, int64_t nowMicros) {
  nowMicros_ = nowMicros;
  bool fed = false;
  for (int fedNow = 0; repeating_ && NextRepeatMicros() <= nowMicros; ++fedNow) {
    if (fedNow > KeyboardModel::BufferCapacity) {
      // The rest could not be kept: go on with the first repeat after now.
      const int64_t since = nowMicros - RepeatMicros(*repeating_, 0);
      // The division gives the number of the latest repeat by now. One second after the first
      // repeat at 1090 that is 10, so Count becomes 11, due at 1009174 us.
      repeating_->Count = since * rate_.CentiHertz / 100000000 + 1;
      break;
    }
    if (repeating_->CharacterOnly) {
      model.TypeCharacter(*repeating_->Typed);
    } else {
      // Goes straight to the model, not through Pressed, which would restart the delay and Count.
      model.KeyDown(repeating_->Physical, repeating_->Typed);
    }
    ++repeating_->Count;
    fed = true;
  }
  return fed;
}

}  // namespace korvanex
