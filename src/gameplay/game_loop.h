// PlayGame: one whole game of turns and frames, with both players' controls, pause and boss key.
#pragma once

#include <cstdint>

#include "pc/real.h"

namespace korvanex {

// The duel's ship distance in the previous frame; 0 when the program starts, kept across games.
extern Real PreviousShipDistance;

// One whole game, from ResetGame until GameOver is found at the start of a turn.
void PlayGame();

// One key of the key table (already upper-cased), as a frame dispatches it.
void DispatchGameKey(uint8_t key);
// One frame of play: keys, shields, bounce, ships, ambient events, objects, pacing, sound.
void RunFrame();

}  // namespace korvanex
