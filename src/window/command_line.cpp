// Parsing the window program's options with cxxopts, each value checked before anything opens.
// The option parser's regular expressions make g++ 12 warn falsely about std::function members
// under the sanitizers; the warning is off for this file only (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "window/command_line.h"

#include <cxxopts.hpp>

#include <charconv>
#include <string>
#include <vector>

namespace korvanex {
namespace {

// The help text of --scale spells this limit out by itself, so the two must change together.
constexpr int HighestScale = 16;
constexpr int HighestDisplay = 63;

// Options with a value are taken as text, so that the code below checks them and words the refusal
// itself. The empty implicit value of --host is what lets its port be left out.
cxxopts::Options Parser() {
  cxxopts::Options parser("korvanex",
                          "Korvanex, an arcade space shooter in the style of the early-1990s PC.\n"
                          "The window's choices are kept in the settings file; an option wins "
                          "over it for this run.");
  parser.custom_help("[OPTION...]");
  parser.add_options()("fullscreen", "start on the whole screen")("window", "start in a window")(
      "scale", "a window of N x 640 x 480 pixels (1 to 16)", cxxopts::value<std::string>(), "N")(
      "display", "the monitor to open on, counted from 0", cxxopts::value<std::string>(), "N")(
      "mute", "no sound")("volume", "the speaker's loudness, 0 to 100 (and not muted)",
                          cxxopts::value<std::string>(), "0..100")(
      "store", "the high-score file for this run", cxxopts::value<std::string>(), "FILE")(
      "scaling",
      "how the picture fills the window: sharp, integer, nearest, or vector (every line drawn anew "
      "as a thin beam at the window's own resolution)",
      cxxopts::value<std::string>(), "sharp|integer|nearest|vector")(
      "replay",
      "watch a replay: a file, the table's place N (1 to 20) or 'last'; Space pauses, Right/Left "
      "or +/- change the speed, Esc ends",
      cxxopts::value<std::string>(),
      "FILE|N|last")("host", "host a net game for a second player, on the UDP port (default 27960)",
                     cxxopts::value<std::string>()->implicit_value(""),
                     "PORT")("join", "join a net game as the second player (or a relay's game)",
                             cxxopts::value<std::string>(), "ADDRESS[:PORT]")(
      "input-delay",
      "with --host: keys take effect this many ticks (1 to 18) after they are "
      "pressed, on both sides (default: chosen from the round trip)",
      cxxopts::value<std::string>(),
      "TICKS")("v,version", "print the version and exit")("h,help", "print this help and exit");
  return parser;
}

// The whole text must be the number: from_chars skips no blanks and takes no plus sign, so " 5"
// and "+5" fail at once, while "5x" fails because the end is not reached. A number too large for
// int comes back as an error, and "-1" is read but falls below the lowest value. Leading zeros
// pass, so "007" is 7.
int NumberValue(const cxxopts::ParseResult& result, const std::string& option, int lowest,
                int highest) {
  const std::string text = result[option].as<std::string>();
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    throw CommandLineError("--" + option + " '" + text + "': expected a whole number from " +
                           std::to_string(lowest) + " to " + std::to_string(highest));
  }
  return value;
}

}  // namespace

namespace {

// "--host PORT" as "--host=PORT": the port may be left out, so the parser alone would take a
// port standing apart for a stray argument.
std::vector<std::string> JoinHostPort(int argc, const char* const* argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  // Starts after the program's name. "--host 4000 --mute" becomes "--host=4000 --mute", while in
  // "--host --mute" the next argument is not all digits and stays apart. The digits' range is not
  // looked at here: "--host 70000" is joined too, and NumberValue refuses it later.
  for (size_t k = 1; k + 1 < arguments.size(); ++k) {
    const std::string& next = arguments[k + 1];
    if (arguments[k] == "--host" && !next.empty() &&
        next.find_first_not_of("0123456789") == std::string::npos) {
      // The text must be appended before the erase, since next refers to the very element that is
      // erased.
      arguments[k] += "=" + next;
      arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
  }
  return arguments;
}

}  // namespace

WindowCommandLine ParseWindowCommandLine(int argc, const char* const* argv) {
  cxxopts::Options parser = Parser();
  cxxopts::ParseResult result;
  const std::vector<std::string> arguments = JoinHostPort(argc, argv);
  std::vector<const char*> pointers;
  // The pointers lead into the strings of arguments, which must therefore stay alive and unchanged
  // until the parser is done.
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  try {
    result = parser.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const cxxopts::exceptions::exception& error) {
    throw CommandLineError(error.what());
  }
  if (!result.unmatched().empty()) {
    throw CommandLineError("unexpected argument '" + result.unmatched().front() + "'");
  }

  WindowCommandLine line;
  // Help and version are answered before any value is checked, so "--help --scale 99" still shows
  // the help; an unknown option or a stray argument has been refused by then. With both given,
  // help wins.
  if (result.count("help")) {
    line.Asked = WindowCommandLine::Request::Help;
    return line;
  }
  if (result.count("version")) {
    line.Asked = WindowCommandLine::Request::Version;
    return line;
  }
  if (result.count("fullscreen") && result.count("window")) {
    throw CommandLineError("--fullscreen and --window exclude each other");
  }
  if (result.count("fullscreen")) line.Fullscreen = true;
  if (result.count("window")) line.Fullscreen = false;
  if (result.count("scale")) line.Scale = NumberValue(result, "scale", 1, HighestScale);
  if (result.count("display")) line.Display = NumberValue(result, "display", 0, HighestDisplay);
  // Asking for a loudness also lifts a mute kept in the settings. --mute is looked at afterwards
  // and so wins wherever it stands: "--mute --volume 50" leaves the game muted, with 50 as its
  // loudness.
  if (result.count("volume")) {
    line.Volume = NumberValue(result, "volume", 0, 100);
    line.Mute = false;
  }
  if (result.count("mute")) line.Mute = true;
  if (result.count("store")) {
    const std::string store = result["store"].as<std::string>();
    if (store.empty()) throw CommandLineError("--store '': expected a file name");
    line.Store = store;
  }
  if (result.count("scaling")) {
    const std::string scaling = result["scaling"].as<std::string>();
    if (scaling != "sharp" && scaling != "integer" && scaling != "nearest" && scaling != "vector") {
      throw CommandLineError("--scaling '" + scaling +
                             "': expected one of sharp, integer, nearest, vector");
    }
    line.Scaling = scaling;
  }
  if (result.count("replay")) {
    const std::string replay = result["replay"].as<std::string>();
    if (replay.empty()) throw CommandLineError("--replay '': expected a file, a place or 'last'");
    line.Replay = replay;
  }
  if (result.count("host")) {
    const std::string port = result["host"].as<std::string>();
    // 0 stands for a port left out. It cannot be mistaken for a typed one, because NumberValue
    // starts at 1 and refuses "--host 0".
    line.HostPort =
        port.empty() ? uint16_t{0} : static_cast<uint16_t>(NumberValue(result, "host", 1, 65535));
  }
  if (result.count("join")) {
    const std::string address = result["join"].as<std::string>();
    if (address.empty()) throw CommandLineError("--join '': expected ADDRESS[:PORT]");
    line.Join = address;
  }
  if (result.count("input-delay")) line.InputDelay = NumberValue(result, "input-delay", 1, 18);
  // Combinations are judged once the values have been read, so a malformed value is reported
  // before a clash between options.
  if (line.HostPort && line.Join) throw CommandLineError("--host and --join exclude each other");
  if ((line.HostPort || line.Join) && line.Replay) {
    throw CommandLineError("--replay cannot go with net play");
  }
  if (line.InputDelay && !line.HostPort && !line.Join) {
    throw CommandLineError("--input-delay needs --host or --join");
  }
  return line;
}

// Copies just the choices that were given, so the others keep what options already held. An
// explicit --window thus overrides a saved full screen, because false differs from not given.
// Replay and net play are not passed on here; they stay in the parsed line.
void WindowCommandLine::Apply(WindowOptions& options) const {
  if (Fullscreen) options.Settings.Fullscreen = *Fullscreen;
  if (Scale) options.Scale = *Scale;
  if (Display) options.Display = *Display;
  if (Mute) options.Settings.Mute = *Mute;
  if (Volume) options.Settings.Volume = *Volume;
  if (Scaling) options.Settings.Scaling = *Scaling;
  if (Store) options.Store = *Store;
}

std::string WindowVersionText() {
  return std::string("korvanex ") + KORVANEX_VERSION;
}

// Written by hand, unlike the help, which comes from Parser: a new option has to be added in both
// places.
std::string WindowUsageLine() {
  return "usage: korvanex [--fullscreen | --window] [--scale N] [--display N] [--mute] "
         "[--volume 0..100] [--scaling MODE] [--store FILE] [--replay FILE|N|last] [--host [PORT] | "
         "--join ADDRESS[:PORT]] [--input-delay TICKS] [-v | --version] [-h | --help]";
}

std::string WindowHelpText() {
  return Parser().help();
}

}  // namespace korvanex
