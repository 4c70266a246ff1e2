// Placeholder until the game loop lands.
#include "gameplay/game_loop.h"

namespace korvanex {

Real PreviousShipDistance = 0;
void PlayGame() {}
void DispatchGameKey(uint8_t) {}
void RunFrame() {}

}  // namespace korvanex
