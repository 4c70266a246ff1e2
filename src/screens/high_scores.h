// The high-score table on the title screen and the name entry after a game.
#pragma once

#include <cstdint>

namespace korvanex {

extern int16_t NewEntryPlace;

void ShowHighScores();
void EnterHighScore();

}  // namespace korvanex
