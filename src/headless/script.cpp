// Parsing input scripts: ticks, actions and arguments, with a clear message for a bad line.
#include "headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "headless/key_names.h"

namespace korvanex {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The next word, and `rest` moved past it and the blanks after it.
std::string_view NextWord(std::string_view& rest) {
  size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest = TrimBlanks(rest.substr(end));
  return word;
}

std::optional<int64_t> ParseTick(std::string_view word) {
  int64_t tick = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), tick);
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
  const auto fail = [&file](std::string_view why) {
    return ScriptError("cannot read '" + file.string() + "': " + std::string(why));
  };
  // Not blocking on a FIFO: it is refused after the look at what was opened.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw fail(std::strerror(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw fail(S_ISDIR(status.st_mode) ? "it is a folder" : "not a regular file");
  }
  if (static_cast<uint64_t>(status.st_size) > LargestScriptBytes) {
    ::close(fd);
    throw fail("larger than 16 MB");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw fail(std::strerror(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > LargestScriptBytes) {  // it grew while we read it
      ::close(fd);
      throw fail("larger than 16 MB");
    }
  }
  ::close(fd);
  return text;
}

std::vector<ScriptEvent> ParseScript(std::string_view text, std::string_view fileName) {
  std::vector<ScriptEvent> events;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.size() > LongestScriptLine) {
      throw ScriptError(std::string(fileName) + ":" + std::to_string(lineNumber) +
                        ": the line is longer than 4096 bytes");
    }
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
