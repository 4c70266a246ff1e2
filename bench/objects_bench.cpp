// UpdateObjects on a crowded list of every kind: the time one frame's object update takes.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "inspection/captures.h"
#include "objects/object_update.h"
#include "objects/space_object.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "picture/png_writer.h"
#include "program/program.h"
#include "ships/ship.h"
#include "store/stored_block.h"

namespace {

using namespace korvanex;

constexpr int Frames = 20000;
constexpr int CrowdSize = 60;

// Tops the list up to the crowd size with rocks of all sizes, saucers and pulsating objects.
void FillCrowd() {
  static const int sizes[] = {18, 13, 8, 8, 13};
  for (int i = ObjectCount(0); i < CrowdSize; ++i) {
    CreateObject(static_cast<int>(Random(640)), static_cast<int>(Random(480)), sizes[i % 5], 0,
                 i % 7 == 0 ? 200 : 0);
    if (NewestObject != nullptr && i % 7 == 0) NewestObject->State = 1 + i % 7;
  }
}

}  // namespace

int main() {
  VirtualHost host;
  ResetAllState();
  AttachHost(host);
  if (!StartGraphics()) return 1;
  Randomize(20261221);
  Stored.GameMode = 2;
  Game.TitleDemo = false;
  Game.Level = {16, 16};
  Game.LevelSpeed = {3.75, 3.75};
  Game.SaucerLevel = {30, 30};
  Game.GravityOn = {true, true};
  Ships[0].X = 320;
  Ships[0].Y = 240;
  Ships[0].Energy = 14;

  double seconds = 0;
  long objects = 0;
  for (int frame = 0; frame < Frames; ++frame) {
    Game.TurnRunning = true;
    Game.LevelClock = static_cast<uint16_t>(frame);
    FillCrowd();
    objects += ObjectCount(0);
    const auto start = std::chrono::steady_clock::now();
    UpdateObjects();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (frame % 4 == 0) Delay(55);  // lets the tick counter move for fading and debris
  }
  std::printf("objects_bench: %d frames, %.1f objects on average\n", Frames,
              static_cast<double>(objects) / Frames);
  std::printf(
      "  time an UpdateObjects call: %.2f us (no goal of its own; a whole game frame's: median <= "
      "5.5 us)\n",
      seconds / Frames * 1e6);
  // The crowd's last frame as a picture, to look at: OBJECTS_BENCH_PICTURE=file.png.
  if (const char* picture = std::getenv("OBJECTS_BENCH_PICTURE"))
    WritePng(picture, ScreenPicture());
  DetachHost();
  return 0;
}
