// The texts that open a turn and the pause screen, for the game loop.
#pragma once

namespace korvanex {

// The Risiko or gravity announcement at the start of a turn, with its waits.
void ShowAnnouncement();
// "Spieler n" and the level, until a key (two players taking turns).
void ShowPlayerMessage();
// Esc: random "Pause" texts until a key; a second Esc or Ctrl abandons the turn.
void RunPause();

}  // namespace korvanex
