// A scripted 20-minute game on a busy level, headless: speed over real time and peak memory.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "objects/space_object.h"
#include "shell/graphics.h"
#include "shell/machine.h"
#include "shell/program.h"
#include "shell/random.h"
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

}  // namespace

int main() {
  ResetAllState();
  VirtualHost host;
  AttachHost(host);
  if (!StartGraphics()) return 1;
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

  const double simulatedSeconds = static_cast<double>(host.CurrentTick()) / TicksPerSecond;
  const double frames = static_cast<double>(host.CurrentTick());  // one frame a tick
  std::printf("game_benchmark: %.0f frames (%.1f simulated minutes) in %.3f s\n", frames,
              simulatedSeconds / 60, elapsed.count());
  std::printf("  frames per second of real time: %.0f\n", frames / elapsed.count());
  std::printf("  factor over real time: %.0fx (goal >= 2000x)\n",
              simulatedSeconds / elapsed.count());
  std::printf("  time a frame: %.2f us (goal < 27 us)\n", elapsed.count() * 1e6 / frames);
  std::printf("  objects on average: %.1f\n",
              objectFrames ? static_cast<double>(objectsSeen) / objectFrames : 0.0);
  std::printf("  peak memory: %ld kB\n", PeakMemoryKilobytes());
  return 0;
}
