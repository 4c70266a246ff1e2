// Shared set-up of the space object tests: fresh records, a virtual machine, graphics, and helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "objects/object_update.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "program/program.h"
#include "screen_test_support.h"
#include "ships/ship.h"
#include "store/stored_block.h"
#include "tick_test_support.h"

namespace korvanex::testing {

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    AttachHost(host_);
    ASSERT_TRUE(StartGraphics());
    Randomize(4711);
    Stored.GameMode = 0;
    Stored.SoundLevel = 0;
    Game.TitleDemo = false;
    Game.TurnRunning = true;
    Game.LevelSpeed = {0.75, 0.75};
    // A living ship at the centre, so that no turn ends unless a test wants it to.
    Ships[0].X = 320;
    Ships[0].Y = 240;
    Ships[0].Energy = 14;
    Ships[1].X = ParkedPosition;
    Ships[1].Y = ParkedPosition;
  }
  void TearDown() override {
    DetachHost();
    ResetAllState();
  }

  // An object of the current player's list that stands still; null when none could be made.
  static SpaceObject* MakeStill(int x, int y, int size, int timer = 0) {
    CreateObject(x, y, size, Game.CurrentPlayer, timer);
    SpaceObject* object = NewestObject;
    if (object != nullptr) object->VX = object->VY = 0;
    return object;
  }

  static std::vector<SpaceObject*> ListOf(int player) {
    std::vector<SpaceObject*> list;
    for (SpaceObject* o = ObjectHead[player]; o != nullptr; o = o->Next) list.push_back(o);
    return list;
  }

  static int CountOfSize(int player, int size) {
    int count = 0;
    for (const SpaceObject* o : ListOf(player)) count += o->Size == size ? 1 : 0;
    return count;
  }

  // Moves on to the next tick.
  static void NextTick() {
    const uint32_t start = TickCount();
    for (int i = 0; i < 100 && TickCount() == start; ++i) Delay(10);
  }

  VirtualHost host_;
};

}  // namespace korvanex::testing
