// Where the window opens and how big: from the command line, the remembered size or the desktop.
#pragma once

#include "window/command_line.h"

namespace korvanex {

struct WindowPlacement {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool Fullscreen = false;
};

// The first placement for these options on the displays SDL knows (video must be initialised). A
// display that does not exist is reported on standard error and the first one is used.
WindowPlacement FirstWindowPlacement(const WindowOptions& options);

}  // namespace korvanex
