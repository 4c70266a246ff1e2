// The player's settings kept between runs in a small text file, one `name = value` a line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "input/key_repeat.h"

namespace korvanex {

// Every setting a front end remembers. A new one is a member here and one line in the table of
// names in config.cpp; nothing else reads or writes the file.
struct GameSettings {
  bool Fullscreen = false;
  // The window's inner size when last closed; 0 lets the front end choose.
  int WindowWidth = 0;
  int WindowHeight = 0;
  // The speaker's loudness in percent, and whether it is silent altogether.
  int Volume = 100;
  bool Mute = false;
  // How the picture fills the window: sharp, integer, nearest or vector (every line drawn anew
  // at the window's size); and the faint frame around it.
  std::string Scaling = "sharp";
  bool Frame = true;
  // With scaling vector: the beams' width in pixels of a 1080-line screen, and their glow.
  double BeamWidth = 1.5;
  std::string Glow = "no";
  // The keyboard's own repeat for held keys, whatever the desktop's.
  KeyRepeatRate KeyRepeat;
  // A running turn pauses when the window loses the keyboard or is minimised.
  bool PauseOnFocusLoss = true;

  bool operator==(const GameSettings&) const = default;
};

// What a config file held: the settings it set (defaults for the rest), the lines naming settings
// this program does not know (kept as they are when the file is written again, for a newer
// version's sake), and whether it could be read at all (a missing file counts as read).
struct ConfigContents {
  GameSettings Settings;
  std::vector<std::string> UnknownLines;
  bool Readable = true;
};

// $XDG_CONFIG_HOME/korvanex/korvanex.conf, by default ~/.config/korvanex/korvanex.conf; empty
// when there is no home folder to put it in.
std::filesystem::path DefaultConfigFilePath();

// Reads settings from text; every line that cannot be used is reported once to `problems`, named
// by `source` and its line number, and ignored.
ConfigContents ParseConfig(std::string_view text, std::string_view source, std::ostream& problems);
// Every setting's name, in the file's order.
std::vector<std::string_view> SettingNames();
// The file's text for these settings, followed by the unknown lines kept.
std::string ConfigText(const GameSettings& settings, const std::vector<std::string>& unknownLines);

// A settings file larger than this is no settings file of ours (ours is under a kilobyte).
inline constexpr uint64_t ConfigFileLimit = 64 * 1024;

// Reads the config file; a missing one gives the defaults silently, an unreadable one (anything
// but a plain file, or larger than the limit) is reported and gives the defaults too.
ConfigContents LoadConfig(const std::filesystem::path& file, std::ostream& problems);
// Writes the settings (creating the folder), replacing the file as a whole; a failure is reported
// to `problems` and answered false. Touches no other file.
bool SaveConfig(const std::filesystem::path& file, const ConfigContents& contents,
                std::ostream& problems);

}  // namespace korvanex
