// The star field and its beat: twinkling stars, the gravity ring, the blinking leading score.
#include "ships/ambient.h"

#include <cstdlib>

#include "gameplay/game_state.h"
#include "pc/graphics.h"
#include "pc/random.h"
#include "screens/status_line.h"
#include "store/stored_block.h"

namespace korvanex {

std::array<Point, 18> Stars;
uint8_t StarIndex = 0;

namespace {

constexpr int StarCount = 18;
constexpr int RingColour = 9;

// A fresh random place and colour for star i, x drawn before y before the colour.
void PlaceStar(int i) {
  const int x = static_cast<int>(Random(640));
  const int y = static_cast<int>(Random(480));
  Stars[i] = Point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  PlotPixel(x, y, 13 + static_cast<int>(Random(3)));
}

int RingRadius(int index) {
  return std::abs(8 - index) * 4 + 9;
}

// 2 when player 1 leads, 1 when player 0 leads (in a one-player game: beats the last high
// score), 0 when nobody does.
int LeadingScore() {
  const PerPlayer<uint16_t>& score = Game.Score;
  if (GameMode() > 0) {
    if (score[1] > score[0]) return 2;
    if (score[1] < score[0]) return 1;
    return 0;
  }
  return score[0] > Stored.Entries[HighScoreEntryCount - 1].Points ? 1 : 0;
}

// Overdraws the leading score where the status line prints it, grey on every other beat.
void BlinkLeadingScore() {
  const int leader = LeadingScore();
  if (leader == 0) return;
  SetColor(leader == 2 ? 14 : 15);
  if (StarIndex % 2 == 1) SetColor(7);
  if (leader == 2) {
    OutTextXY(502, 467, IntToText(Game.Score[1]));
    return;
  }
  const int icons = Game.Lives[0] > 4 ? 4 : Game.Lives[0];
  OutTextXY(icons * 9 + 18, 467, IntToText(Game.Score[0]));
}

}  // namespace

void ResetAmbient() {
  Stars = {};
  StarIndex = 0;
}

void InitStars() {
  for (int i = 0; i < StarCount; ++i) PlaceStar(i);
  StarIndex = 0;
}

void TwinkleStar() {
  const int k = StarIndex;
  const bool gravity = Game.GravityOn[Game.CurrentPlayer];
  PlotPixel(Stars[k].X, Stars[k].Y, 0);
  PlaceStar(k);
  if (gravity) {
    SetColor(0);
    Circle(320, 240, RingRadius(k));
  }
  StarIndex = static_cast<uint8_t>(k + 1 > StarCount - 1 ? 0 : k + 1);
  if (gravity) {
    SetColor(RingColour);
    Circle(320, 240, RingRadius(StarIndex));
  }
  BlinkLeadingScore();
}

}  // namespace korvanex
