// Placeholder until the game state lands.
#include "gameplay/game_state.h"

namespace korvanex {

GameState Game;
void ResetGameState() { Game = GameState{}; }
uint8_t GameMode() { return 0; }
uint8_t ShipColour(int) { return 12; }

}  // namespace korvanex
