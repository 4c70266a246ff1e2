// Shared set-up of the gameplay tests: fresh records, a virtual machine, a game run that ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gameplay/game_loop.h"
#include "headless/virtual_host.h"
#include "inspection/captures.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "picture/png_writer.h"
#include "program/program.h"

namespace korvanex {

// Every record back to the program start, a virtual host attached and graphics on, as after
// start-up.
class HostedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    AttachHost(host_);
    ASSERT_TRUE(StartGraphics());
  }
  void TearDown() override {
    DetachHost();
    ResetAllState();
  }

  // Plays a game; false when it had not returned by the given tick since start.
  bool PlayGameUntil(int64_t stopTick) {
    host_.StopAtTick(stopTick);
    try {
      PlayGame();
    } catch (const HeadlessStop&) {
      return false;
    }
    return true;
  }

  // Runs the given action once, at the first wait at or after the tick.
  template <typename Action>
  void AtTick(int64_t tick, Action action) {
    host_.OnWait([tick, action, done = false](int64_t now) mutable {
      if (done || now < tick) return;
      done = true;
      action();
    });
  }

  VirtualHost host_;
};

// Writes the screen as a PNG into $KORVANEX_TEST_PICTURES, when it is set, for looking at.
inline void SaveScreenForViewing(const std::string& name) {
  if (const char* folder = std::getenv("KORVANEX_TEST_PICTURES")) {
    WritePng(std::string(folder) + "/" + name + ".png", ScreenPicture());
  }
}

}  // namespace korvanex
