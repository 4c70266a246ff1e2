// The window program's command line, and the choices it hands to the window for one run.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "settings/config.h"

namespace korvanex {

// How the window runs: the remembered settings with the command line's choices laid over them,
// and what only this run chooses.
struct WindowOptions {
  GameSettings Settings;
  // The window is Scale x 640 x 480; 0 keeps the remembered size or the largest whole multiple up
  // to 2 that fits the display.
  int Scale = 0;
  // Which monitor the window opens on, counted from 0.
  int Display = 0;
  // The high-score file for this run instead of the default one.
  std::optional<std::filesystem::path> Store;
};

// A command line that cannot be used; the message names the option and says why.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the command line asked for. The choices stay apart from the settings until Apply, so the
// file's settings can be read after the command line has been checked.
struct WindowCommandLine {
  enum class Request { Play, Help, Version };
  Request Asked = Request::Play;
  std::optional<bool> Fullscreen;
  std::optional<int> Scale;
  std::optional<int> Display;
  std::optional<bool> Mute;
  std::optional<int> Volume;
  std::optional<std::string> Scaling;  // sharp, integer, nearest or vector
  std::optional<std::filesystem::path> Store;
  // A replay to watch instead of playing: a file, a place of the table, or "last".
  std::optional<std::string> Replay;
  // Net play: host on a port (0 for the default one), or join an address; the input delay.
  std::optional<uint16_t> HostPort;
  std::optional<std::string> Join;
  std::optional<int> InputDelay;

  // Lays the choices over options read from the settings file; a choice wins for this run.
  void Apply(WindowOptions& options) const;
};

// Throws CommandLineError for an unknown option, a bad or missing value or a stray argument.
WindowCommandLine ParseWindowCommandLine(int argc, const char* const* argv);

// "korvanex 1.0"
std::string WindowVersionText();
// The one-line usage and the full help.
std::string WindowUsageLine();
std::string WindowHelpText();

}  // namespace korvanex
