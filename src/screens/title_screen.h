// The title screen between games: high scores, picture, help, legend, options, level choice, attract rocks.
#pragma once

namespace korvanex {

// True when a game is to be played, false when the players pressed Esc.
bool RunTitleScreen();
void DrawOptions();
void DrawSecondPlayerKeys(bool show);

}  // namespace korvanex
