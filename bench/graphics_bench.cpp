// Prints how long the graphics device takes for the drawing of a busy game frame and its parts.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pc/graphics.h"

namespace {

using namespace korvanex;

// Runs the work back to back under one clock reading and divides by the count, so the loop's own
// cost is included and runs must not be zero. The work gets the run's index, which lets it
// alternate colours.
template <typename Work>
double MicrosPerRun(int runs, Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) work(i);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::micro>(elapsed).count() / runs;
}

// Seven-point rock outlines scattered over the screen, some across its edges.
std::vector<std::vector<Point>> Rocks(int count) {
  std::vector<std::vector<Point>> rocks;
  for (int i = 0; i < count; ++i) {
    // Centres lie from -20 to 659 across and from -10 to 489 down. Rock 7, for example, has 679 %
    // 680 - 20 = 659, beyond the right edge of a screen 640 wide.
    const int cx = (i * 97) % 680 - 20;
    const int cy = (i * 61) % 500 - 10;
    const int size = 8 + (i % 3) * 5;
    std::vector<Point> outline;
    // Six corners a sixth of a turn apart. Point 6 repeats the angle of point 0, and its radius
    // too as 6 is a multiple of 3, so the outline closes exactly.
    for (int k = 0; k <= 6; ++k) {
      const double angle = (k % 6) * 1.0472;
      const double r = size * (0.8 + 0.1 * ((i + k) % 3));
      outline.push_back({static_cast<int16_t>(cx + std::lround(r * std::sin(angle))),
                         static_cast<int16_t>(cy - std::lround(r * std::cos(angle)))});
    }
    rocks.push_back(outline);
  }
  return rocks;
}

}  // namespace

int main() {
  InitGraph(9, 2, "");
  SetFillStyle(1, 0);
  const auto rocks = Rocks(40);
  auto drawRocks = [&](int colour) {
    SetColor(colour);
    for (const auto& rock : rocks) DrawPoly(static_cast<int>(rock.size()), rock.data());
  };
  const int runs = 20000;
  // Even runs draw in colour 10 and odd runs erase in 0, so the figure averages 10000 of each.
  const double rocksMicros = MicrosPerRun(runs, [&](int i) { drawRocks(i & 1 ? 0 : 10); });
  SetLineStyle(3, 0, 1);
  const double dashedMicros = MicrosPerRun(runs, [&](int i) { drawRocks(i & 1 ? 0 : 2); });
  // Back to the first line style, or the ship and frame figures would be taken with dashed lines.
  SetLineStyle(0, 0, 1);
  const double shipMicros = MicrosPerRun(runs, [&](int i) {
    SetColor(i & 1 ? 0 : 15);
    const Point hull[] = {{320, 230}, {327, 250}, {313, 250}, {320, 230}};
    DrawPoly(4, hull);
    Circle(320, 244, 14);
  });
  const double statusMicros = MicrosPerRun(runs, [&](int) {
    SetUserCharSize(6, 4, 6, 4);
    // Wipes the previous run's text before it is written again.
    Bar(0, 470, 151, 479);
    MoveTo(0, 467);
    SetColor(12);
    for (int k = 0; k < 3; ++k) OutText("\x7F");
    SetColor(15);
    OutText(" 12345");
    OutText(" 75%");
  });
  // One run is a whole erase and redraw, in colours 10 to 13 by turns, plus a single pixel. The
  // ship and the status line are not part of it.
  const double frameMicros = MicrosPerRun(runs, [&](int i) {
    drawRocks(0);
    drawRocks(10 + (i & 3));
    PlotPixel(i % 640, (i * 7) % 480, 7);
  });
  std::printf("40 rock outlines (7 points), solid:   %8.2f us\n", rocksMicros);
  std::printf("40 rock outlines (7 points), dashed:  %8.2f us\n", dashedMicros);
  std::printf("ship hull and shield circle:          %8.2f us\n", shipMicros);
  std::printf("status line half (bar and text):      %8.2f us\n", statusMicros);
  std::printf("frame: 40 rocks erased and redrawn:   %8.2f us\n", frameMicros);
  std::printf("(no goals of their own; a whole game frame's: median <= 5.5 us, game_benchmark)\n");
  return 0;
}
