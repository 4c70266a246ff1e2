// The key table of both players during play, and the pause with its second Esc and the boss key.
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/held_keys.h"
#include "gameplay/turn_texts.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "screens/status_line.h"
#include "ships/hits.h"
#include "ships/ship.h"
#include "ships/shots.h"
#include "sound/sound.h"
#include "store/stored_block.h"

namespace korvanex {

namespace {

constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;
constexpr uint8_t TabKey = 9;
constexpr uint8_t ShiftTabScanCode = 15;
constexpr uint8_t SectionSign = 21;  // Shift+3 on a German keyboard
constexpr uint8_t DoubleQuote = 34;  // Shift+2
constexpr uint16_t SaucerNowBits = 0x8014;

bool HasEnergy(int ship) {
  return Ships[ship].Energy > 0;
}

void Bomb(int p) {
  StartSound(BombSound, 1, 1);
  SmartBomb(p);
}

// Enter: the jump of the ship in play, or with two ships the re-launch of lost ones.
void JumpOrRelaunch(int c) {
  if (GameMode() <= 1) {
    RelocateShip(c);
  } else {
    ReviveShips();
  }
}

// Gives up the ships in play; Ctrl makes it the end of the game.
void AbandonTurn() {
  Game.TurnRunning = false;
  Ships[0].Energy = 0;
  Ships[1].Energy = 0;
  Game.GameOver = CtrlHeld();
  --Game.Lives[0];
  --Game.Lives[1];
}

}  // namespace

void RunPause() {
  SetPlayPhase(PlayPhase::Other);
  while (!KeyPressed() && !CtrlHeld()) {
    NoSound();
    ClearDevice();
    SetColor(static_cast<int>(Random(6)) + 10);
    const int x = static_cast<int>(Random(600));
    const int y = static_cast<int>(Random(460));
    OutTextXY(x, y, "Pause");
    WaitTicks(20, [] { return KeyPressed(); });
  }
  Game.FrameDeadline = TickCount();
  if (CtrlHeld() || ReadKey() == EscKey) AbandonTurn();
  ClearDevice();
  DrawStatus(false, 0);
  DrawStatus(false, 1);
  if (Game.TurnRunning) SetPlayPhase(PlayPhase::TurnRunning, Game.CurrentPlayer);
}

void DispatchGameKey(uint8_t key) {
  const int c = Game.CurrentPlayer;
  switch (key) {
    case '4':
    case 'K':
      RotateShip(c, -1);
      break;
    case '6':
    case 'M':
      RotateShip(c, 1);
      break;
    case '5':
    case '8':
    case 'H':
    case 'P':
      if (HasEnergy(c)) ThrustShip(c);
      break;
    case '0':
      if (HasEnergy(c)) StopShip(c);
      break;
    case ' ':
      if (HasEnergy(c)) FireShot(c);
      break;
    case '+':
      if (Game.BombReady[c]) Bomb(c);
      break;
    case EnterKey:
      JumpOrRelaunch(c);
      break;
    case '1':
    case '!':
      RotateShip(1, -1);
      break;
    case '3':
    case SectionSign:
      RotateShip(1, 1);
      break;
    case '2':
    case DoubleQuote:
      if (HasEnergy(1)) ThrustShip(1);
      break;
    case TabKey:
    case ShiftTabScanCode:
      if (HasEnergy(1)) StopShip(1);
      break;
    case 'C':
      if (HasEnergy(1)) FireShot(1);
      break;
    case 'B':
      if (HasEnergy(1) && Game.BombReady[1]) Bomb(1);
      break;
    case EscKey:
      RunPause();
      break;
    case 'U':
      Game.SaucerPressure[c] |= SaucerNowBits;
      break;
    case 'T':
      // Silences everything but the level-start silence; the stored setting is not marked changed.
      Stored.SoundLevel = 3;
      break;
    default:
      break;
  }
}

}  // namespace korvanex
