// A scripted 20-minute game on a busy level, headless, several times: speed over real time (min,
// median and max of the runs) and peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "program/program.h"
#include "store/stored_block.h"

namespace {

using namespace korvanex;

constexpr double TicksPerSecond = 1193182.0 / 65536.0;
constexpr int64_t GameTicks = static_cast<int64_t>(20 * 60 * TicksPerSecond);
constexpr int BusyObjectCount = 24;

// Peak resident memory of the process in kB, from the kernel's account.
long PeakMemoryKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Both ships fire, turn and thrust all the time; "U" keeps saucers coming.
void ScheduleBusyPlay(VirtualHost& host) {
  for (int64_t tick = 2; tick < GameTicks; ++tick) {
    host.PressAt(tick, tick % 2 ? Key::Space : Key::C);
    if (tick % 3 == 0) host.PressAt(tick, tick % 6 ? Key::Kp6 : Key::Digit1);
    if (tick % 17 == 0) host.PressAt(tick, Key::Kp8);
    if (tick % 19 == 0) host.PressAt(tick, Key::Digit2);
    if (tick % 90 == 0) host.PressAt(tick, Key::U);
    if (tick % 300 == 0) host.PressAt(tick, Key::Enter);  // brings lost ships back
  }
}

// Keeps the level busy and the players alive, so that the game lasts the whole 20 minutes.
void KeepLevelBusy() {
  for (int p = 0; p < 2; ++p) Game.Lives[p] = 5;
  int count = ObjectCount(0);
  while (count < BusyObjectCount) {
    CreateObject(static_cast<int>(Random(640)), static_cast<int>(Random(40)), 18, 0, 0);
    if (!NewestObject) break;
    ++count;
  }
}

// One scripted game; returns the seconds of real time it took.
struct GameRun {
  double Seconds = 0;
  int64_t Frames = 0;
  double AverageObjects = 0;
};

GameRun PlayBusyGame() {
  ResetAllState();
  VirtualHost host;
  AttachHost(host);
  if (!StartGraphics()) std::exit(1);
  Randomize(20261221);
  Stored.GameMode = 2;
  Stored.SoundLevel = 0;
  Game.TitleDemo = false;
  Game.Level = {30, 30};
  SetKeyFlags(FlagNumLock);
  ScheduleBusyPlay(host);
  int64_t lastTick = -1;
  int64_t objectFrames = 0;
  int64_t objectsSeen = 0;
  host.OnWait([&](int64_t tick) {
    if (tick == lastTick) return;
    lastTick = tick;
    if (tick % 20 == 0) KeepLevelBusy();
    objectsSeen += LiveObjectCount();
    ++objectFrames;
  });
  host.StopAtTick(GameTicks);

  const auto start = std::chrono::steady_clock::now();
  try {
    PlayGame();
  } catch (const HeadlessStop&) {
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  DetachHost();
  GameRun run;
  run.Seconds = elapsed.count();
  run.Frames = host.CurrentTick();  // one frame a tick
  run.AverageObjects = objectFrames ? static_cast<double>(objectsSeen) / objectFrames : 0.0;
  return run;
}

// Runs of the game: KORVANEX_BENCH_RUNS, 5 unless set.
int Runs() {
  const char* runs = std::getenv("KORVANEX_BENCH_RUNS");
  const int count = runs ? std::atoi(runs) : 5;
  return count > 0 ? count : 5;
}

}  // namespace

int main() {
  std::vector<double> micros;
  GameRun run;
  for (int i = 0; i < Runs(); ++i) {
    run = PlayBusyGame();
    micros.push_back(run.Seconds * 1e6 / static_cast<double>(run.Frames));
  }
  std::sort(micros.begin(), micros.end());
  const double median = micros[micros.size() / 2];
  const double frameSeconds = 1 / TicksPerSecond;
  std::printf("game_benchmark: %lld frames (%.1f simulated minutes) a run, %zu runs\n",
              static_cast<long long>(run.Frames), run.Frames * frameSeconds / 60, micros.size());
  std::printf(
      "  time a frame, min / median / max: %.2f / %.2f / %.2f us (goal: median <= 5.5 us)\n",
      micros.front(), median, micros.back());
  std::printf("  factor over real time, median: %.0fx (goal >= 10000x)\n",
              frameSeconds * 1e6 / median);
  std::printf("  frames per second of real time, median: %.0f\n", 1e6 / median);
  std::printf("  objects on average: %.1f\n", run.AverageObjects);
  std::printf("  peak memory: %ld kB (no goal of its own)\n", PeakMemoryKilobytes());
  return 0;
}
