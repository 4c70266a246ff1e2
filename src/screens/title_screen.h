// The title screen between games: table, picture, help, legend, options, levels, attract rocks.
#pragma once

#include <cstdint>

namespace korvanex {

// True when a game is to be played, false when the players pressed Esc.
bool RunTitleScreen();
void DrawOptions();
void DrawSecondPlayerKeys(bool show);

// Draws the picture, the help panel and the legend of the title screen.
void DrawTitlePicture();
void DrawTitleHelp();
void DrawTitleLegend();

// A key read on the title screen as the dispatch sees it: Alt+digits, "!" to ")" and "=" become
// level codes.
uint8_t TranslateTitleKey(uint8_t key, uint8_t keyFlags);
// Acts on one translated key; the chosen level, or 99 while none is chosen (Esc answers 1 and sets
// quit).
int DispatchTitleKey(uint8_t key, bool& quit);

inline constexpr int NoTitleChoice = 99;

}  // namespace korvanex
