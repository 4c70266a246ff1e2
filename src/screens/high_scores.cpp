// Placeholder until the high-score table lands.
#include "screens/high_scores.h"

namespace korvanex {

int16_t NewEntryPlace = 0;
void ShowHighScores() {}
void EnterHighScore() {}

}  // namespace korvanex
