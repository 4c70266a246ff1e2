// Placeholder until the level set-up lands.
#include "gameplay/level_setup.h"

namespace korvanex {

void ResetGame() {}
void SetUpLevel(int) {}
int16_t RockCount(int) { return 0; }
bool IsTrickleLevel(int) { return false; }
std::string LevelText() { return " 0"; }
void ShowEndBox(int) {}
void AdvanceLevelNumber(int) {}
void ApplyBrakePenalty() {}
void SetUpAdvancedLevel(int) {}
void FinishLevelAdvance() {}
const std::array<uint8_t, SweepPictureWidth * SweepPictureHeight>& SweepPicture() {
  static const std::array<uint8_t, SweepPictureWidth * SweepPictureHeight> picture{};
  return picture;
}

}  // namespace korvanex
