// The one game state of the run, its program-start values and the ship colour by arrangement.
#include "gameplay/game_state.h"

#include "store/stored_block.h"

namespace korvanex {

GameState Game;

// The defaults of the record are the program-start values: TitleDemo set, BrakeFactor 1, all
// per-player counters 0 (ResetGame gives a game its own start values).
void ResetGameState() {
  Game = GameState{};
}

uint8_t GameMode() {
  return Stored.GameMode;
}

bool TwoShipsAtOnce() {
  return GameMode() >= 2;
}

uint8_t ShipColour(int p) {
  return ShipColours[GameMode() == 0 ? p : 2 + p];
}

}  // namespace korvanex
