// The bonus screen's landscape: a surface drawn row by row with hidden lines removed.
#include <algorithm>
#include <array>
#include <cmath>

#include "gameplay/game_state.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/real_trig.h"
#include "screens/bonus_screen.h"
#include "screens/status_line.h"

namespace korvanex {
namespace {

// The shape parameters of the running chart.
Real shapeR1 = 0;
// DrawBonusChart sets both parameters before its first call of SurfaceHeight, which reads them
// from here.
Real shapeR2 = 0;

// At the last row, t = 200, this limit leaves y = 475 - 265 - 200 = 10, so the surface stays below
// the top edge.
constexpr int MaxHeight = 265;
constexpr int BandHeight = 38;

void DrawCountedScores(uint16_t score0, uint16_t score1) {
  SetFillStyle(1, 0);
  Bar(200, 28, 350, 40);
  SetColor(15);
  OutTextXY(200, 25, IntToText(score0));
  SetColor(14);
  if (GameMode() > 0) OutTextXY(280, 25, IntToText(score1));
}

}  // namespace

// Level 0 gives 10 rows and level 14 gives 192, never 0, because DrawBonusChart divides by the
// result.
int BonusChartRows(int level) {
  return level > 14 ? 200 : (level % 15) * 13 + 10;
}
int BonusChartColumns(int level) {
  return (level % 5) * 100 + 50;
}

int HeightBand(int height) {
  if (height <= 0) return 0;
  // Raising small heights to 38 first puts 1 to 37 in band 1; a height of 80 gives 80 / 38 = 2.
  return std::max(height, BandHeight) / BandHeight;
}

Real SurfaceHeight(Real u, Real v) {
  return Cosine(shapeR1 * u) * v / 3.2 * u - Sine(shapeR2 * v);
}

void DrawBonusChart(Real r1, Real r2, uint16_t bonus0, uint16_t bonus1) {
  shapeR1 = r1;
  shapeR2 = r2;
  DiscardKeys();
  // Per screen column the smallest and the largest y drawn so far.
  std::array<int16_t, ScreenWidth> upper{};
  std::array<int16_t, ScreenWidth> lower{};
  upper.fill(479);
  lower.fill(0);
  const int player = Game.CurrentPlayer;
  const int level = Game.Level[player];
  const int rows = BonusChartRows(level);
  const int cols = BonusChartColumns(level);
  const int percent = HitPercent(player);
  for (int t = 0; t <= rows && !KeyPressed(); t += 2) {
    // Whole-number division: a bonus of 100 over 23 rows shows 88 more at t = 22. The exact sum
    // appears after the loop.
    DrawCountedScores(static_cast<uint16_t>(Game.Score[0] + (bonus0 / rows) * t),
                      static_cast<uint16_t>(Game.Score[1] + (bonus1 / rows) * t));
    int previousY = 0;
    for (int i = 0; i <= cols; ++i) {
      const Real u = i / 40.0 - 5;
      const Real v = t / 20.0 - 5;
      const int h = std::clamp(Round(SurfaceHeight(u, v) * percent * 0.5), 0, MaxHeight);
      const int y = 475 - h - t;
      // With 450 columns and t = 200 the sum is 650, so the cap keeps x a valid index for both
      // arrays.
      const int x = std::min(i + t, ScreenWidth - 1);
      if (i > 0) {
        const int band = HeightBand(h);
        // Rows run from front to back, so a segment shows only where both ends reach or pass the
        // edge drawn so far.
        if (lower[x - 1] <= previousY && lower[x] <= y) {
          SetColor(band + 1);  // the underside
          Line(x - 1, previousY, x, y);
          lower[x] = static_cast<int16_t>(y);
        }
        if (upper[x - 1] >= previousY && upper[x] >= y) {
          SetColor(band + 9);  // the top side
          Line(x - 1, previousY, x, y);
          upper[x] = static_cast<int16_t>(y);
        }
      }
      previousY = y;
    }
  }
  DiscardKeys();
  // The full bonus counts even when a key cut the drawing short.
  Game.Score[0] = static_cast<uint16_t>(Game.Score[0] + bonus0);
  Game.Score[1] = static_cast<uint16_t>(Game.Score[1] + bonus1);
  DrawCountedScores(Game.Score[0], Game.Score[1]);
}

}  // namespace korvanex
