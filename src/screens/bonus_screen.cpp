// The bonus screen between levels: scores so far, the bonus formula, the landscape, the next level.
#include "screens/bonus_screen.h"

#include <array>

#include "gameplay/game_state.h"
#include "gameplay/level_setup.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "screens/status_line.h"

namespace korvanex {
namespace {

// The rock icon that sits in the blanks of the bonus formula.
constexpr std::array<Point, 7> RockIcon = {
    {{42, 42}, {50, 40}, {52, 30}, {42, 24}, {34, 26}, {36, 38}, {42, 40}}};

std::string Number(int value) {
  return IntToText(static_cast<uint16_t>(value));
}

// Line 3: the brake line with the divided scores, or the free-ship scores. In the alternating
// arrangement the levels stand on that line already, so the brake line moves one line down.
void DrawThirdLine() {
  SetColor(15);
  if (Game.BrakeFactor > 1) {
    const int y = GameMode() == 1 ? 75 : 50;
    OutTextXY(0, y, "* 1/" + Number(Game.BrakeFactor) + " Bremse =");
    ApplyBrakePenalty();
    OutTextXY(200, y, IntToText(Game.Score[0]));
    if (GameMode() > 0) OutTextXY(280, y, IntToText(Game.Score[1]));
  } else if (GameMode() != 1) {
    OutTextXY(0, 50, "Freischiff bei");
    OutTextXY(200, 50, IntToText(Game.FreeShipAt[0]));
    if (GameMode() > 0) {
      SetColor(14);
      OutTextXY(280, 50, IntToText(Game.FreeShipAt[1]));
    }
  }
}

}  // namespace

void ShowBonus() {
  const int player = Game.CurrentPlayer;
  ClearDevice();
  SetColor(15);
  SetUserCharSize(5, 3, 5, 3);
  OutTextXY(400, 0, "-= Bonuspunkte =-");
  OutTextXY(0, 0, "Punkte bisher =");
  OutTextXY(200, 0, IntToText(Game.Score[0]));

  int percent0 = 0;
  int percent1 = 0;
  if (player == 1) {
    percent1 = HitPercent(1);
  } else {
    percent0 = HitPercent(0);
  }
  if (GameMode() >= 2) percent1 = HitPercent(1);

  MoveTo(0, 25);
  OutText(std::string("+").append(Number(RockCount(player) + 1)) + "    * " + Number(percent0));
  if (GameMode() > 0) {
    SetColor(14);
    OutTextXY(280, 0, IntToText(Game.Score[1]));
    OutText(" (" + Number(percent1) + ")");  // continues the second line
    if (GameMode() == 1) {
      SetColor(15);
      OutTextXY(0, 50, "Level :");
      OutTextXY(200, 50, Number(Game.Level[0]));
      SetColor(14);
      OutTextXY(280, 50, Number(Game.Level[1]));
    }
  }
  SetColor(10);
  DrawPoly(7, RockIcon.data());
  SetColor(15);
  OutText(" % =");

  const Real r1 = RandomReal() * 2.0;
  const Real r2 = RandomReal() * 2.0 + 1.0;
  const int other = GameMode() == 1 ? 1 : 0;
  const auto bonus0 = static_cast<uint16_t>((RockCount(player) + 1) * percent0);
  const auto bonus1 = static_cast<uint16_t>((RockCount(other) + 1) * percent1);
  DrawBonusChart(r1, r2, bonus0, bonus1);

  AdvanceLevelNumber(player);
  DrawThirdLine();

  SetUserCharSize(6, 3, 6, 3);
  SetColor(15);
  if (GameMode() == 1 && Game.Lives[0] >= 0 && Game.Lives[1] >= 0) {
    OutTextXY(400, 50, "Spielerwechsel !");
  } else {
    OutTextXY(400, 50,
              "N\x84"
              "chster Level:" +
                  LevelText());
  }
  SetUpAdvancedLevel(player);

  DiscardKeys();
  if (ReadKey() == 0) ReadKey();  // a key without a character leaves no scan code behind
  FinishLevelAdvance();
}

}  // namespace korvanex
