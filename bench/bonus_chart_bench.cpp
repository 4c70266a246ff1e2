// Prints how long the bonus screen's largest landscape (level 14 at a full hit rate) takes to draw.
#include <chrono>
#include <cstdio>

#include "gameplay/game_state.h"
#include "pc/graphics.h"
#include "program/program.h"
#include "screens/bonus_screen.h"
#include "store/stored_block.h"

int main() {
  using namespace korvanex;
  // Global state is set up once. The level and hit counts are set again in every round, before the
  // clock starts.
  ResetAllState();
  StartGraphics();
  Stored.GameMode = 0;
  constexpr int Rounds = 50;
  double worst = 0;
  double total = 0;
  for (int round = 0; round < Rounds; ++round) {
    ClearDevice();
    Game.Level[0] = 14;  // 97 rows of 451 points
    // One hit from one shot gives the full hit rate.
    Game.ShotCount[0] = 1;
    Game.HitCount[0] = 1;
    // Clearing the screen and setting the level stay outside the timed span, so only the drawing
    // counts.
    const auto start = std::chrono::steady_clock::now();
    // The first two arguments move together, always 1.0 apart: 0.0 and 1.0 in round 0, 1.96 and
    // 2.96 in round 49.
    DrawBonusChart(0.04 * round, 1.0 + 0.04 * round, 800, 0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms;
    if (ms > worst) worst = ms;
  }
  std::printf("bonus chart, level 14 at 100 %%: %.2f ms on average, %.2f ms at worst (%d rounds)\n",
              total / Rounds, worst, Rounds);
  std::printf("  (no goal of its own: the bonus screen draws it once a level)\n");
  return 0;
}
