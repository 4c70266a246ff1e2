// Game and level set-up, the level text, the level advance after a cleared level, and the end box.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvanex {

void ResetGame();
void SetUpLevel(int p);
int16_t RockCount(int p);
bool IsTrickleLevel(int p);
// "RISIKO", or a blank and the level number, for CurrentPlayer.
std::string LevelText();
void ShowEndBox(int p);

// The level advance, in the pieces the bonus screen performs between its texts:
// steps 1-2 (level number and Risiko flag of p), step 3 (brake penalty on both scores),
// steps 4-7 (set-up, Risiko gravity, turn passing, egg count), steps 9-10 (after the key).
void AdvanceLevelNumber(int p);
void ApplyBrakePenalty();
void SetUpAdvancedLevel(int p);
void FinishLevelAdvance();

// The 123 x 23 picture the end box sweeps over, as colour indices row by row.
inline constexpr int SweepPictureWidth = 123;
inline constexpr int SweepPictureHeight = 23;
const std::array<uint8_t, SweepPictureWidth * SweepPictureHeight>& SweepPicture();

}  // namespace korvanex
