// Reading and writing the settings file: one table names every setting, its type and its range.
#include "settings/config.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <variant>

#include "pc/user_folders.h"
#include "store/atomic_file.h"

namespace korvanex {
namespace {

// The kinds of setting hold a pointer to a member, not a value, so the one constant table serves
// whichever GameSettings object is passed to Assign or ValueText.
struct SwitchSetting {
  bool GameSettings::*Member;
};
// Both limits are themselves allowed values.
struct NumberSetting {
  int GameSettings::*Member;
  int Lowest;
  int Highest;
};
// A number with a fraction, such as a width in pixels.
struct DecimalSetting {
  double GameSettings::*Member;
  double Lowest;
  double Highest;
};
// The key repeat's delay and rate, "DELAY_MS,RATE".
struct RepeatSetting {
  KeyRepeatRate GameSettings::*Member;
};
// One of a few words, such as a mode's name.
struct WordSetting {
  // The words are compared exactly, capitals included. The span only refers to its array, which
  // therefore has to live as long as the table.
  std::string GameSettings::*Member;
  std::span<const std::string_view> Words;
};

// One row of the table that drives reading, writing and the list of names. A new kind in the
// variant needs an overload in the visitors of both Assign and ValueText, or std::visit does not
// compile. An empty comment writes no comment line, as for window_height, which shares the one
// above window_width.
struct Setting {
  std::string_view Name;
  std::variant<SwitchSetting, NumberSetting, WordSetting, RepeatSetting, DecimalSetting> Kind;
  std::string_view Comment;
};

constexpr std::string_view ScalingWords[] = {"sharp", "integer", "nearest", "vector"};
constexpr std::string_view GlowWords[] = {"no", "soft"};

// Every setting, in the order the file lists them.
const Setting Settings[] = {
    {"fullscreen", SwitchSetting{&GameSettings::Fullscreen}, "the whole screen (yes) or a window"},
    {"window_width", NumberSetting{&GameSettings::WindowWidth, 0, 16384},
     "the window's size in pixels; 0 lets the game choose"},
    {"window_height", NumberSetting{&GameSettings::WindowHeight, 0, 16384}, ""},
    {"volume", NumberSetting{&GameSettings::Volume, 0, 100}, "the speaker's loudness, 0 to 100"},
    {"mute", SwitchSetting{&GameSettings::Mute}, "no sound at all"},
    {"scaling", WordSetting{&GameSettings::Scaling, ScalingWords},
     "sharp (even pixels at any size), integer (whole multiples only), nearest or vector (every "
     "line drawn anew as a thin beam at the screen's own resolution)"},
    {"frame", SwitchSetting{&GameSettings::Frame},
     "a faint frame around the picture where black bars show"},
    {"beam_width", DecimalSetting{&GameSettings::BeamWidth, 0.5, 4.0},
     "with scaling vector: the beams' width in pixels of a 1080-line screen, 0.5 to 4"},
    {"glow", WordSetting{&GameSettings::Glow, GlowWords},
     "with scaling vector: no, or soft (bright beams bloom a little)"},
    {"key_repeat", RepeatSetting{&GameSettings::KeyRepeat},
     "a held key repeats after DELAY_MS, then RATE times a second (a rate of 0: never)"},
    {"pause_on_focus_loss", SwitchSetting{&GameSettings::PauseOnFocusLoss},
     "a running game pauses when the window loses the keyboard or is minimised"},
};

// A line of the file as a report quotes it: cut where it grows too long to read.
constexpr size_t QuotedLength = 80;
// A text of 80 bytes is quoted whole; one of 81 becomes its first 80 and three dots.
std::string Quoted(std::string_view text) {
  if (text.size() <= QuotedLength) return std::string(text);
  return std::string(text.substr(0, QuotedLength)) + "...";
}

// Removing the carriage return as well lets files with Windows line ends parse. The result is a
// view into the given text, and it is empty when the text holds nothing but blanks.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The name must match exactly, capitals included. The pointer leads into the constant table, so it
// stays valid; null means the name is unknown.
const Setting* FindSetting(std::string_view name) {
  for (const Setting& setting : Settings) {
    if (setting.Name == name) return &setting;
  }
  return nullptr;
}

// Stores the value's text in the setting; answers what was expected when it does not fit.
std::optional<std::string> Assign(const Setting& setting, std::string_view value,
                                  GameSettings& settings) {
  // Each overload writes to the settings only after the whole value has passed its checks, so a
  // refused value leaves the member as it was.
  struct Visitor {
    std::string_view Value;
    GameSettings& Settings;
    std::optional<std::string> operator()(const SwitchSetting& kind) const {
      if (Value == "yes" || Value == "true" || Value == "on" || Value == "1") {
        Settings.*kind.Member = true;
      } else if (Value == "no" || Value == "false" || Value == "off" || Value == "0") {
        Settings.*kind.Member = false;
      } else {
        return "yes or no";
      }
      return std::nullopt;
    }
    std::optional<std::string> operator()(const NumberSetting& kind) const {
      int number = 0;
      const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), number);
      // from_chars stops at the first character that does not belong to the number, so the test of
      // end is what refuses "100px". A number too large for int comes back as an error, and "-5"
      // parses but fails the range.
      if (Value.empty() || error != std::errc{} || end != Value.data() + Value.size() ||
          number < kind.Lowest || number > kind.Highest) {
        return "a whole number from " + std::to_string(kind.Lowest) + " to " +
               std::to_string(kind.Highest);
      }
      Settings.*kind.Member = number;
      return std::nullopt;
    }
    std::optional<std::string> operator()(const WordSetting& kind) const {
      std::string expected;
      for (const std::string_view word : kind.Words) {
        if (word == Value) {
          Settings.*kind.Member = std::string(word);
          return std::nullopt;
        }
        // Builds the list for the report while searching, for example "no, soft"; a match returns
        // before it is used.
        expected += expected.empty() ? "" : ", ";
        expected += word;
      }
      return "one of " + expected;
    }
    std::optional<std::string> operator()(const DecimalSetting& kind) const {
      // Digits with at most one point among them, whatever the locale.
      // The digits as one whole number divided once, so that a value reads back exactly.
      int64_t digitsValue = 0;
      // For "1.25" the digits collect to 125 and the divisor grows to 100, giving 1.25. At most
      // twelve digits and a power of ten are both exact in a double, so only the one division
      // rounds.
      double divisor = 1;
      bool point = false;
      bool digits = false;
      // Twelve characters at most: the digits then always fit in the whole number.
      bool valid = Value.size() <= 12;
      // A value that is too long is not scanned at all. A second point, a sign or an exponent ends
      // up in the last branch and makes the value invalid.
      for (const char c : valid ? Value : std::string_view()) {
        if (c == '.' && !point) {
          point = true;
        } else if (c >= '0' && c <= '9') {
          digits = true;
          digitsValue = digitsValue * 10 + (c - '0');
          if (point) divisor *= 10;
        } else {
          valid = false;
        }
      }
      const double number = static_cast<double>(digitsValue) / divisor;
      // The digits flag refuses an empty value and a lone point, while ".5" passes as 5 / 10.
      if (!valid || !digits || !(number >= kind.Lowest && number <= kind.Highest)) {
        std::ostringstream expected;
        expected << "a number from " << kind.Lowest << " to " << kind.Highest;
        return expected.str();
      }
      Settings.*kind.Member = number;
      return std::nullopt;
    }
    std::optional<std::string> operator()(const RepeatSetting& kind) const {
      const std::optional<KeyRepeatRate> rate = ParseKeyRepeatRate(Value);
      if (!rate) return "DELAY_MS,RATE such as 500,10.9 (0 to 10000 ms, 0 to 100 a second)";
      Settings.*kind.Member = *rate;
      return std::nullopt;
    }
  };
  return std::visit(Visitor{value, settings}, setting.Kind);
}

// The counterpart of Assign: what it returns has to be text that Assign accepts, since the next
// start reads it back. Spellings are unified on the way, so a switch read as "on" is written as
// "yes".
std::string ValueText(const Setting& setting, const GameSettings& settings) {
  struct Visitor {
    const GameSettings& Settings;
    std::string operator()(const SwitchSetting& kind) const {
      return Settings.*kind.Member ? "yes" : "no";
    }
    std::string operator()(const NumberSetting& kind) const {
      return std::to_string(Settings.*kind.Member);
    }
    std::string operator()(const WordSetting& kind) const { return Settings.*kind.Member; }
    std::string operator()(const DecimalSetting& kind) const {
      std::ostringstream text;
      text << Settings.*kind.Member;
      return text.str();
    }
    std::string operator()(const RepeatSetting& kind) const {
      return KeyRepeatRateText(Settings.*kind.Member);
    }
  };
  return std::visit(Visitor{settings}, setting.Kind);
}

}  // namespace

std::filesystem::path DefaultConfigFilePath() {
  const std::filesystem::path config = BaseFolder("XDG_CONFIG_HOME", ".config");
  // Without a base folder the path stays empty instead of becoming one relative to the current
  // folder; LoadConfig and SaveConfig both test for that.
  if (config.empty()) return {};
  return config / "korvanex" / "korvanex.conf";
}

// Starts from the default settings and applies the lines in order, so the last valid line for a
// name wins. A bad line is reported and skipped, and never stops the reading.
ConfigContents ParseConfig(std::string_view text, std::string_view source, std::ostream& problems) {
  ConfigContents contents;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view rawLine = text.substr(0, end);
    // Taking the line off the front is what ends the loop; a last line without a line break is
    // still read.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Blank lines and comments count too, so the reported number matches the line in an editor.
    ++lineNumber;
    const std::string_view line = Trimmed(rawLine);
    if (line.empty() || line.front() == '#') continue;
    const auto report = [&](const std::string& what) {
      problems << "korvanex: " << source << ':' << lineNumber << ": " << what << " (ignored)\n";
    };
    // Only the first equals sign divides the line; later ones belong to the value.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      report("not a 'name = value' line");
      continue;
    }
    const std::string_view name = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    const Setting* setting = FindSetting(name);
    if (setting == nullptr) {
      report("unknown setting '" + Quoted(name) + "'");
      // Stored as a copy, because the view points into the caller's text. ConfigText writes these
      // lines back, so a setting this program does not know survives a save.
      contents.UnknownLines.emplace_back(line);
      continue;
    }
    // A refused value keeps what the setting held before, the default or the value of an earlier
    // line.
    if (const auto expected = Assign(*setting, value, contents.Settings)) {
      report(std::string(name) + " '" + Quoted(value) + "': expected " + *expected);
    }
  }
  return contents;
}

// The views point at the constant table's names and stay valid for the whole run.
std::vector<std::string_view> SettingNames() {
  std::vector<std::string_view> names;
  for (const Setting& setting : Settings) names.push_back(setting.Name);
  return names;
}

// Writes the file anew from the table, so its order and comments come from there and not from the
// file that was read.
std::string ConfigText(const GameSettings& settings, const std::vector<std::string>& unknownLines) {
  std::string text =
      "# Korvanex's settings, written when the game ends: one 'name = value' a line.\n";
  for (const Setting& setting : Settings) {
    if (!setting.Comment.empty()) {
      text += "# ";
      text += setting.Comment;
      text += '\n';
    }
    text += setting.Name;
    text += " = ";
    text += ValueText(setting, settings);
    text += '\n';
  }
  // ParseConfig skips this heading as a comment, so it does not pile up from one save to the next.
  if (!unknownLines.empty()) text += "# Not known to this version of the game:\n";
  for (const std::string& line : unknownLines) text += line + '\n';
  return text;
}

ConfigContents LoadConfig(const std::filesystem::path& file, std::ostream& problems) {
  std::error_code error;
  // A missing file is normal and gives the defaults without a report. If the check itself fails,
  // the code goes on, so that the read below fails and supplies the reason.
  if (file.empty() || !std::filesystem::exists(file, error)) {
    if (!error) return {};
  }
  // Only a plain file of a sensible size, read without waiting on a FIFO or a device.
  std::vector<uint8_t> bytes;
  if (const auto failure = ReadWholeFile(file, bytes, ConfigFileLimit)) {
    // The report already names the file, so the path and the two characters after it are cut from
    // the front of the message. This relies on the message starting that way.
    const std::string why = failure->Number == EFBIG
                                ? "is larger than " + std::to_string(ConfigFileLimit / 1024) + " KB"
                                : failure->Message().substr(file.string().size() + 2);
    problems << "korvanex: cannot read " << file.string() << " (" << why
             << "); the settings are the defaults\n";
    ConfigContents contents;
    // Tells the caller that these defaults do not reflect the file; SaveConfig does not look at
    // this flag.
    contents.Readable = false;
    return contents;
  }
  // The view is valid only while bytes lives, which is enough because ParseConfig copies what it
  // keeps.
  return ParseConfig(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     file.string(), problems);
}

// True means that the file now holds these settings, whether or not it had to be written. An empty
// path answers false without a report.
bool SaveConfig(const std::filesystem::path& file, const ConfigContents& contents,
                std::ostream& problems) {
  if (file.empty()) return false;
  const std::string text = ConfigText(contents.Settings, contents.UnknownLines);
  {
    std::vector<uint8_t> old;
    // ReadWholeFile answers with a failure, so an empty answer means success. Equal text leaves
    // the file untouched; a missing or unreadable file goes on to the write.
    if (!ReadWholeFile(file, old, ConfigFileLimit) &&
        std::string_view(reinterpret_cast<const char*>(old.data()), old.size()) == text) {
      return true;
    }
  }
  AtomicWriteOptions options;
  // On a first run the folder for the settings may not exist yet.
  options.CreateFolders = true;
  const std::optional<FileError> failure = WriteFileAtomically(
      file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), options);
  if (!failure) return true;
  problems << "korvanex: cannot write the settings: " << failure->Message() << '\n';
  return false;
}

}  // namespace korvanex
