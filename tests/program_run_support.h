// Runs the whole program once on a virtual machine, for tests of what a run leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "program/program.h"

namespace korvanex::testing {

// What a run said on its way out.
struct RunMessages {
  std::vector<std::string> Exit;         // the lines on the screen
  std::vector<std::string> Diagnostics;  // the lines for standard error only
};

// Runs the program once; the host's script is set up by `script`. The program's exit code.
inline int RunOnce(const std::function<void(VirtualHost&)>& script,
                   RunMessages* messages = nullptr) {
  VirtualHost host;
  script(host);
  host.StopAtTick(20000);
  int code = -1;
  try {
    code = RunProgram(host);
  } catch (const HeadlessStop&) {
    ADD_FAILURE() << "the program did not end";
  }
  if (messages != nullptr) *messages = {host.ExitMessages(), host.Diagnostics()};
  return code;
}

// A session on the host: leaves the intro, presses the title keys, plays a game at level 0 that
// earns `points` and enters `name`, and leaves with Esc. `beforeLeaving` runs once, after the
// entry and before the exit.
inline void ScriptOneEntryGame(VirtualHost& host, const std::string& titleKeys,
                               const std::string& name, uint16_t points,
                               const std::function<void()>& beforeLeaving) {
  host.PressAt(5, Key::Space);
  if (!titleKeys.empty()) host.TypeAt(40, titleKeys);
  host.TypeAt(60, "0");  // a game at level 0
  host.OnWait([points, done = false](int64_t tick) mutable {
    if (done || tick < 200 || !Game.TurnRunning) return;
    done = true;
    Game.Score[0] = points;
    Game.HasClearedLevel[0] = true;
    Game.Lives = {-1, -1};
    Game.TurnRunning = false;
  });
  host.TypeAt(400, name);
  host.PressAt(420, Key::Enter);
  host.OnWait([beforeLeaving, done = false](int64_t tick) mutable {
    if (done || tick < 480) return;
    done = true;
    beforeLeaving();
  });
  host.PressAt(500, Key::Escape);
}

}  // namespace korvanex::testing
