// Watching a replay in the window: `korvanex --replay FILE|N|last`.
#pragma once

#include <string>

#include "window/command_line.h"

namespace korvanex {

// Plays the replay in the window from the start of its game (what came before runs through
// unseen), at real speed; Space pauses, Right/Left or +/- change the speed, Esc ends. The title
// says "Wiederholung", the speed and "Pause"; played to its end, the last picture stays with a
// line saying so until a key or the window's close. Never
// writes the store file, never records. Exit status 0, or 2 after saying what is wrong with the
// file.
int WatchReplay(const std::string& choice, const WindowOptions& options);

}  // namespace korvanex
