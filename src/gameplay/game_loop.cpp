// PlayGame: turns opened with texts and ships, run frame by frame, closed by the end-of-turn rules.
#include "gameplay/game_loop.h"

#include "gameplay/end_box.h"
#include "gameplay/game_state.h"
#include "gameplay/held_keys.h"
#include "gameplay/level_setup.h"
#include "gameplay/turn_texts.h"
#include "objects/object_update.h"
#include "objects/shapes.h"
#include "objects/space_object.h"
#include "pc/machine.h"
#include "screens/bonus_screen.h"
#include "screens/status_line.h"
#include "ships/ambient.h"
#include "ships/ship.h"

namespace korvanex {

namespace {

// Launches the ships in play: in the two-ship arrangements ship 1 first, then the current one.
void LaunchShips() {
  ParkShip(0);
  ParkShip(1);
  if (TwoShipsAtOnce() && Game.Lives[1] >= 0) {
    PlaceShip(1);
    UpdateShip(1);
  }
  const int c = Game.CurrentPlayer;
  if (Game.Lives[c] >= 0) {
    PlaceShip(c);
    UpdateShip(c);
  }
}

void StartTurn() {
  const int c = Game.CurrentPlayer;
  ClearScreenAndStatus();
  if (Game.GravityOn[c] || Game.RisikoLevel[c]) {
    ShowAnnouncement();
    Game.FrameDeadline = TickCount();
    ClearScreenAndStatus();
  }
  InitStars();
  LaunchShips();
  UpdateObjects();
  if (GameMode() == 1) ShowPlayerMessage();
  Game.TurnRunning = true;
  SetPlayPhase(PlayPhase::TurnRunning, c);
  DrawStatus(false, 0);
  DrawStatus(false, GameMode() > 0 ? 1 : 0);
  ClearWrecks(0);
}

// A level counts as cleared only when its whole wave is in and shot: a trickle level whose list is
// empty for a moment, as between two arrivals, is not.
bool LevelCleared(int p) {
  return ObjectHead[p] == nullptr && Game.TrickleLeft[p] <= 0;
}

void EndTurn() {
  NoSound();
  Game.LevelClock = 0;
  const int other = GameMode() > 0 ? 1 : 0;
  if (Game.Lives[0] < 0 && Game.Lives[other] < 0) Game.GameOver = true;
  const int c = Game.CurrentPlayer;
  if (Game.Lives[c] < 0 && CtrlHeld() && (Game.GameOver || GameMode() == 1)) ShowEndBox(c);
  if (LevelCleared(c)) {
    Game.HasClearedLevel[c] = true;
    Game.HasClearedLevel[TwoShipsAtOnce() ? 1 : 0] = true;
    if (!Game.GameOver) ShowBonus();
  } else if (GameMode() == 1 && Game.Lives[1 - c] >= 0) {
    Game.CurrentPlayer = static_cast<uint8_t>(1 - c);
  }
  ScatterObjects();
}

}  // namespace

void PlayGame() {
  ResetGame();
  SetUpLevel(0);
  if (GameMode() == 1) SetUpLevel(1);
  while (!Game.GameOver) {
    StartTurn();
    while (Game.TurnRunning) RunFrame();
    EndTurn();
  }
}

}  // namespace korvanex
