// Parsing input scripts: ticks, actions and arguments, with a clear message for a bad line.
#include "headless/script.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "headless/key_names.h"
#include "store/atomic_file.h"

namespace korvanex {
namespace {

// Turns the text of an input script into ScriptEvents. ParseScript cuts it into lines, strips
// comments and outer blanks, and gives what remains to ParseLine, which takes words off the front
// with NextWord and checks them for the action. Problems travel as ScriptError: ParseLine throws
// the bare reason, and ParseScript throws it again with the file name and line number in front.
// Events keep the order of their lines; nothing here sorts them by tick.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Narrows the view without copying, so the result still points into the caller's text. A carriage
// return counts as a blank, which makes CRLF line ends work.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The next word, and `rest` moved past it and the blanks after it.
std::string_view NextWord(std::string_view& rest) {
  // `rest` must start at a word: a leading blank would give an empty word. An empty `rest` gives
  // an empty word too, which ParseLine takes as a missing action or argument.
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest = TrimBlanks(rest.substr(end));
  return word;
}

std::optional<int64_t> ParseTick(std::string_view word) {
  int64_t tick = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), tick);
  // The number must fill the whole word: "12x" stops at the x and is refused, as are "-1" and a
  // value too large for int64_t.
  if (error != std::errc{} || end != word.data() + word.size() || tick < 0) return std::nullopt;
  return tick;
}

// One non-blank line without its comment.
ScriptEvent ParseLine(std::string_view line) {
  std::string_view rest = line;
  const std::string_view tickWord = NextWord(rest);
  const std::optional<int64_t> tick = ParseTick(tickWord);
  if (!tick) throw ScriptError("'" + std::string(tickWord) + "' is not a tick");
  const std::string_view action = NextWord(rest);
  if (action.empty()) throw ScriptError("an action must follow the tick");

  ScriptEvent event;
  event.Tick = *tick;
  // Handled before an argument is split off, because the text is the whole rest of the line: "10
  // type GO NOW" keeps the blank between its words.
  if (action == "type") {
    if (rest.empty()) throw ScriptError("type needs a text");
    event.What = ScriptEvent::Action::Type;
    event.Text = std::string(rest);
    return event;
  }

  const std::string_view argument = NextWord(rest);
  if (action == "focus") {
    // The window loses the keyboard ("out") or gets it back ("in").
    if (argument != "in" && argument != "out") throw ScriptError("focus needs 'in' or 'out'");
    if (!rest.empty()) throw ScriptError("unexpected '" + std::string(rest) + "' after focus");
    event.What = argument == "in" ? ScriptEvent::Action::FocusIn : ScriptEvent::Action::FocusOut;
    return event;
  }
  // Tested before the action is known to exist, so "10 jump" is reported as "jump needs a key" and
  // not as an unknown action.
  if (argument.empty()) throw ScriptError(std::string(action) + " needs a key");
  if (!rest.empty()) throw ScriptError("unexpected '" + std::string(rest) + "' after the key");
  std::optional<Key> key;
  if (action == "press") {
    event.What = ScriptEvent::Action::Press;
    key = KeyByName(argument);
  } else if (action == "down") {
    event.What = ScriptEvent::Action::Down;
    key = KeyByName(argument);
  } else if (action == "up") {
    event.What = ScriptEvent::Action::Up;
    key = KeyByName(argument);
  } else if (action == "toggle") {
    event.What = ScriptEvent::Action::Toggle;
    key = LockKeyByName(argument);
    // Thrown here to say that a lock key was wanted; the general test below would only call the
    // key unknown.
    if (!key) throw ScriptError("'" + std::string(argument) + "' is not a lock key");
  } else {
    throw ScriptError("unknown action '" + std::string(action) + "'");
  }
  if (!key) throw ScriptError("unknown key '" + std::string(argument) + "'");
  event.Physical = *key;
  return event;
}

}  // namespace

std::string ReadScriptFile(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  if (const auto error = ReadWholeFile(file, bytes, LargestScriptBytes)) {
    // A reason that came with the error is preferred, and the system's text for the number fills
    // in when there is none.
    const std::string why = error->Number == EFBIG  ? "larger than 16 MB"
                            : error->Reason.empty() ? std::strerror(error->Number)
                                                    : error->Reason;
    throw ScriptError("cannot read '" + file.string() + "': " + why);
  }
  return {bytes.begin(), bytes.end()};
}

std::vector<ScriptEvent> ParseScript(std::string_view text, std::string_view fileName) {
  std::vector<ScriptEvent> events;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line end gives npos: the line takes all that is left and the text
    // becomes empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before any line is skipped, so the numbers in messages match the file.
    ++lineNumber;
    // Measured before the comment is cut, so a long comment can exceed the limit too.
    if (line.size() > LongestScriptLine) {
      throw ScriptError(std::string(fileName) + ":" + std::to_string(lineNumber) +
                        ": the line is longer than 4096 bytes");
    }
    // The first '#' cuts the line wherever it stands, so a typed text cannot contain one.
    line = TrimBlanks(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    try {
      events.push_back(ParseLine(line));
    } catch (const ScriptError& error) {
      throw ScriptError(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " +
                        error.what());
    }
  }
  return events;
}

}  // namespace korvanex
