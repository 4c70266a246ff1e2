// Parsing the window program's options with cxxopts, each value checked before anything opens.
// The option parser's regular expressions make g++ 12 warn falsely about std::function members
// under the sanitizers; the warning is off for this file only (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "window/command_line.h"

#include <cxxopts.hpp>

#include <charconv>

namespace korvanex {
namespace {

constexpr int HighestScale = 16;
constexpr int HighestDisplay = 63;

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
      "replay",
      "watch a replay: a file, the table's place N (1 to 20) or 'last'; Space pauses, Right/Left "
      "or +/- change the speed, Esc ends",
      cxxopts::value<std::string>(), "FILE|N|last")("v,version", "print the version and exit")(
      "h,help", "print this help and exit");
  return parser;
}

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

WindowCommandLine ParseWindowCommandLine(int argc, const char* const* argv) {
  cxxopts::Options parser = Parser();
  cxxopts::ParseResult result;
  try {
    result = parser.parse(argc, argv);
  } catch (const cxxopts::exceptions::exception& error) {
    throw CommandLineError(error.what());
  }
  if (!result.unmatched().empty()) {
    throw CommandLineError("unexpected argument '" + result.unmatched().front() + "'");
  }

  WindowCommandLine line;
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
  if (result.count("replay")) {
    const std::string replay = result["replay"].as<std::string>();
    if (replay.empty()) throw CommandLineError("--replay '': expected a file, a place or 'last'");
    line.Replay = replay;
  }
  return line;
}

void WindowCommandLine::Apply(WindowOptions& options) const {
  if (Fullscreen) options.Settings.Fullscreen = *Fullscreen;
  if (Scale) options.Scale = *Scale;
  if (Display) options.Display = *Display;
  if (Mute) options.Settings.Mute = *Mute;
  if (Volume) options.Settings.Volume = *Volume;
  if (Store) options.Store = *Store;
}

std::string WindowVersionText() {
  return std::string("korvanex ") + KORVANEX_VERSION;
}

std::string WindowUsageLine() {
  return "usage: korvanex [--fullscreen | --window] [--scale N] [--display N] [--mute] "
         "[--volume 0..100] [--store FILE] [--replay FILE|N|last] [-v | --version] [-h | --help]";
}

std::string WindowHelpText() {
  return Parser().help();
}

}  // namespace korvanex
