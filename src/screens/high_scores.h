// The high-score table on the title screen and the name entry after a game.
#pragma once

#include <cstdint>
#include <string>

namespace korvanex {

// The place (1 to 20) of the entry made most recently, 0 when there is none.
extern int16_t NewEntryPlace;

// Draws the heading and all twenty rows at the text scale the caller has set.
void ShowHighScores();
// Offers each qualifying player of the game that just ended a place in the table.
void EnterHighScore();

// The place a score reaches in the current table (the smallest place whose points it reaches), 0
// when it reaches none.
int16_t HighScorePlace(uint16_t score);
// Makes room at the place and fills it with the name, score, level mark and today's date.
void InsertHighScore(int16_t place, const std::string& name, uint16_t score, uint8_t levelMark);
// Reads a name of up to ten characters with a blinking cursor at (200, 200); empty after Esc.
std::string ReadHighScoreName();

}  // namespace korvanex
