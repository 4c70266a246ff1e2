// Game and level set-up, the level text and the level advance after a cleared level.
#pragma once

#include <cstdint>
#include <string>

namespace korvanex {

// The start values of a new game for both players.
void ResetGame();
// Builds the current Level of player p: speed, gravity, rocks or trickle wave, fuel, silence.
void SetUpLevel(int p);
// One less than the number of large rocks of player p's level, before the Risiko reduction.
int16_t RockCount(int p);
// A Risiko level whose number is divisible by 6: its objects come one by one.
bool IsTrickleLevel(int p);
// "RISIKO", or a blank and the level number, for CurrentPlayer.
std::string LevelText();

// The level advance after a cleared level, in the four pieces the bonus screen performs between
// its texts, in this order:
// the next level number and Risiko flag of player p;
void AdvanceLevelNumber(int p);
// the brake penalty: both scores divided by BrakeFactor;
void ApplyBrakePenalty();
// the set-up of that level, no gravity on a Risiko level, the turn passing, the egg count;
void SetUpAdvancedLevel(int p);
// after the closing key: saucer pressure, wreck slots, speaker off, the brake halved.
void FinishLevelAdvance();

}  // namespace korvanex
