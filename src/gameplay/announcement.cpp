// The announcement of a Risiko or gravity level and the player message that open a turn.
#include <string>

#include "gameplay/game_state.h"
#include "gameplay/held_keys.h"
#include "gameplay/level_setup.h"
#include "gameplay/turn_texts.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "screens/status_line.h"

namespace korvanex {

namespace {

constexpr int AnnouncementSteps = 15;

// The waits end early at a key (left waiting) or with Scroll Lock on.
bool KeyOrScrollLock() {
  return KeyPressed() || ScrollLockOn();
}

void DrawRisikoAnywhere() {
  const int x = static_cast<int>(Random(500));
  const int y = static_cast<int>(Random(400));
  OutTextXY(x, y, "Risiko !");
}

// Step i of the gravity letters: the ring closes in while the word grows letter by letter.
void DrawGravityStep(int i) {
  const int k = 2 * i + 1;
  SetUserCharSize(k, 3, k, 3);
  SetColor(1);
  Circle(320, 240, 25 * (16 - i));
  const std::string letter(1, GravityText[i - 1]);
  SetColor(4);
  OutTextXY(2 * i * i + 65, k + 174, letter);
  SetColor(15);
  OutTextXY(2 * i * i + 63, k + 172, letter);
}

}  // namespace

void ShowAnnouncement() {
  const int p = Game.CurrentPlayer;
  for (int i = 1; i <= AnnouncementSteps; ++i) {
    SetColor(i);
    SetUserCharSize(i, 3, i, 3);
    if (IsTrickleLevel(p)) {
      DrawRisikoAnywhere();
    } else if (!Game.GravityOn[p]) {
      OutTextXY(300, 20 * i, "Risiko !");
    } else if (!ScrollLockOn()) {
      DrawGravityStep(i);
    }
    WaitTicks(3, KeyOrScrollLock);
  }
  if (p == 0) WaitTicks(200, KeyOrScrollLock);
}

void ShowPlayerMessage() {
  const int number = Game.CurrentPlayer + 1;
  const std::string player = "Spieler " + IntToText(static_cast<uint16_t>(number));
  const std::string level = "Level " + LevelText();
  SetColor(16 - number);
  OutTextXY(290, 200, player);
  OutTextXY(295, 260, level);
  DiscardKeys();
  ReadKey();
  SetColor(0);
  OutTextXY(290, 200, player);
  OutTextXY(295, 260, level);
}

}  // namespace korvanex
