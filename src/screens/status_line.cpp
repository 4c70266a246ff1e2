// The status line with scores, spare ships, hit rates and bombs; free ships; fresh screens.
#include "screens/status_line.h"

#include <algorithm>

#include "gameplay/game_state.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/real.h"
#include "sound/sound.h"

namespace korvanex {

namespace {

constexpr char ShipIcon = '\x7F';
constexpr char BombIcon = '\xE9';
constexpr int MostIconsShown = 5;

// Spare ships shown as icons: one more than Lives, at most five, none once the player is out.
std::string ShipIcons(int16_t lives) {
  if (lives < 0) return {};
  const int count = std::min<int>(lives + 1, MostIconsShown);
  return std::string(static_cast<size_t>(count), ShipIcon);
}

// The free ship due at FreeShipAt, or the one an object grants.
void FreeShipStepFor(bool grant, int p) {
  if (!(Game.Score[p] >= Game.FreeShipAt[p] || grant)) return;
  if (!grant) Game.FreeShipAt[p] = static_cast<uint16_t>(Game.FreeShipAt[p] + FreeShipStep);
  if (Game.Lives[p] < MostLives) {
    StartSound(FreeShipSound, 1, 2);
    ++Game.Lives[p];
  }
}

// Player 1's half at the right: bomb icon inside, then score, rate and icons towards the edge.
void DrawRightHalf() {
  Bar(487, 470, 639, 479);
  MoveTo(487, 467);
  SetColor(12);
  if (Game.BombReady[1]) OutText(std::string(1, BombIcon));
  SetColor(14);
  MoveTo(502, 467);
  OutText(IntToText(Game.Score[1]) + " ");
  const int percent = HitPercent(1);
  if (percent > 0) OutText(IntToText(static_cast<uint16_t>(percent)) + "% ");
  SetColor(12);
  OutText(ShipIcons(Game.Lives[1]));
}

// Player 0's half at the left, the mirror image: icons at the edge, bomb icon inside.
void DrawLeftHalf() {
  Bar(0, 470, 151, 479);
  MoveTo(0, 467);
  SetColor(12);
  OutText(ShipIcons(Game.Lives[0]));
  SetColor(15);
  OutText(std::string(" ").append(IntToText(Game.Score[0])));
  const int percent = HitPercent(0);
  if (percent > 0)
    OutText(std::string(" ").append(IntToText(static_cast<uint16_t>(percent))) + "%");
  SetColor(12);
  if (Game.BombReady[0]) OutText(std::string(" ") + BombIcon);
}

}  // namespace

std::string IntToText(uint16_t value) {
  return std::to_string(value);
}

int HitPercent(int p) {
  const auto shots = static_cast<uint16_t>(Game.ShotCount[p]);
  const auto hits = static_cast<uint16_t>(Game.HitCount[p]);
  if (shots == 0 || hits == 0) return 0;
  if (!TwoShipsAtOnce()) return Round(static_cast<Real>(hits) / shots * 100.0);
  // Both ships fly at once: the player's share of all hits.
  const Real allHits = static_cast<Real>(static_cast<uint16_t>(Game.HitCount[0])) +
                       static_cast<uint16_t>(Game.HitCount[1]);
  return Round(100.0 * hits / allHits);
}

void DrawStatus(bool grant, int p) {
  FreeShipStepFor(grant, p);
  SetUserCharSize(6, 4, 6, 4);
  if (p == 1 || TwoShipsAtOnce()) DrawRightHalf();
  if (p == 0 || TwoShipsAtOnce()) DrawLeftHalf();
}

void ClearScreenAndStatus() {
  ClearDevice();
  SetColor(15);
  SetUserCharSize(3, 3, 3, 3);
  if (!Game.TitleDemo) {
    DrawStatus(false, 0);
    DrawStatus(false, GameMode() > 0 ? 1 : 0);
  }
  while (KeyPressed()) ReadKey();
}

}  // namespace korvanex
