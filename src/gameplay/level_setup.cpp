// Game and level set-up: start values, a level's rocks, gravity and Risiko rules, the advance.
#include "gameplay/level_setup.h"

#include "gameplay/game_state.h"
#include "gameplay/held_keys.h"
#include "objects/shapes.h"
#include "objects/space_object.h"
#include "pc/machine.h"
#include "screens/high_scores.h"
#include "screens/status_line.h"
#include "ships/ship.h"
#include "sound/sound.h"

namespace korvanex {

namespace {

constexpr int16_t LargeRockSize = 18;
constexpr uint8_t FullEnergy = 14;

// Levels 7, 12, 17, 22, ... pull towards the centre (truncating remainder, as for lower levels).
bool IsGravityLevel(int16_t level) {
  return (level - 6) % 5 == 1;
}

// The players whose ships a level of player p serves.
void RefuelServedShips(int p) {
  for (int q = 0; q < 2; ++q) {
    if (!TwoShipsAtOnce() && q != p) continue;
    Ships[q].FlameTimer = 0;
    Ships[q].Energy = FullEnergy;
    Game.ShotCount[q] = 0;
    Game.HitCount[q] = 0;
    Game.SaucerLevel[q] = 0;
  }
}

}  // namespace

void ResetGame() {
  for (int p = 0; p < 2; ++p) {
    Game.Score[p] = 0;
    Game.Lives[p] = 2;
    FreeObjects(p);
    Game.BombReady[p] = true;
    Game.FreeShipAt[p] = FreeShipStep;
    Game.HasClearedLevel[p] = false;
    Game.EggCount[p] = 0;
    Game.RisikoLevel[p] = false;
    Game.TrickleLeft[p] = 0;
    Game.TrickleTotal[p] = 0;
  }
  Game.GameOver = false;
  Game.FrameDeadline = 0;
  NewEntryPlace = 0;
}

int16_t RockCount(int p) {
  const int level = Game.Level[p];
  return static_cast<int16_t>(2 * (level / 4) + level % 4 - level / 8);
}

bool IsTrickleLevel(int p) {
  return Game.RisikoLevel[p] && Game.Level[p] % 6 == 0;
}

void SetUpLevel(int p) {
  int rocks = RockCount(p);
  Game.LevelSpeed[p] = 0.75 * (Game.Level[p] / 4 + 1);
  FreeObjects(p);
  Game.GravityOn[p] = ScrollLockOn() || IsGravityLevel(Game.Level[p]);
  if (Game.RisikoLevel[p]) rocks -= 2;
  if (IsTrickleLevel(p)) {
    // The wave comes in one object at a time during play.
    Game.TrickleTotal[p] = static_cast<int16_t>(2 * Game.Level[p]);
    Game.TrickleLeft[p] = Game.TrickleTotal[p];
    Game.TrickleDue = 0;
  } else {
    for (int i = 0; i <= rocks; ++i) {
      int x = 0;
      int y = 0;
      RandomFarPoint(x, y, SpawnDistance);
      CreateObject(x, y, LargeRockSize, p, 0);
    }
  }
  RefuelServedShips(p);
  ShipWreckSlot = 0;
  StartSound(SilenceSound, 0, 3);
  Game.LevelClock = 0;
}

std::string LevelText() {
  const int p = Game.CurrentPlayer;
  if (Game.RisikoLevel[p]) return "RISIKO";
  return std::string(" ").append(IntToText(static_cast<uint16_t>(Game.Level[p])));
}

void AdvanceLevelNumber(int p) {
  const bool wasRisiko = Game.RisikoLevel[p];
  if (!wasRisiko) ++Game.Level[p];
  // From level 3 on every level divisible by 3 is first played as a Risiko level.
  Game.RisikoLevel[p] = !wasRisiko && Game.Level[p] % 3 == 0 && Game.Level[p] > 2;
}

void ApplyBrakePenalty() {
  if (Game.BrakeFactor <= 1) return;
  for (int q = 0; q < 2; ++q) {
    Game.Score[q] = static_cast<uint16_t>(Game.Score[q] / Game.BrakeFactor);
  }
}

void SetUpAdvancedLevel(int p) {
  SetUpLevel(p);
  if (Game.RisikoLevel[p] && !ScrollLockOn()) Game.GravityOn[p] = false;
  if (GameMode() == 1 && Game.Lives[1 - p] >= 0) Game.CurrentPlayer = static_cast<uint8_t>(1 - p);
  Game.EggCount[Game.CurrentPlayer] = 0;
}

void FinishLevelAdvance() {
  Game.SaucerPressure[Game.CurrentPlayer] = 0;
  ClearWrecks(0);
  NoSound();
  // A brake chosen on the title screen wears off level by level.
  if (Game.BrakeFactor > 1) Game.BrakeFactor = static_cast<uint8_t>(Game.BrakeFactor / 2);
}

}  // namespace korvanex
