// Shared set-up for the ship, shot, hit and ambient tests: a clean run on a virtual machine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "program/program.h"
#include "screen_test_support.h"
#include "ships/hits.h"
#include "ships/ship.h"
#include "sound/sound.h"
#include "store/stored_block.h"
#include "tick_test_support.h"

namespace korvanex::testing {

class ShipsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    AttachHost(host_);
    InitGraph(9, 2, "");
    Randomize(12345);
    Stored.GameMode = 0;
    Stored.SoundLevel = 0;
    Game.LevelSpeed = {0.75, 0.75};
    Game.Lives = {2, 2};
    Game.Level = {0, 0};
    Game.FreeShipAt = {FreeShipStep, FreeShipStep};
  }
  void TearDown() override {
    ResetObjects();
    DetachHost();
  }

  // A still object of the current player's list; null when none could be made.
  static SpaceObject* MakeObject(int x, int y, int size, int timer = 0) {
    CreateObject(x, y, size, Game.CurrentPlayer, timer);
    SpaceObject* object = NewestObject;
    if (object != nullptr) {
      object->VX = 0;
      object->VY = 0;
    }
    return object;
  }

  static SpaceObject* NthObject(int player, int n) {
    SpaceObject* object = ObjectHead[player];
    for (int i = 0; i < n && object != nullptr; ++i) object = object->Next;
    return object;
  }

  // Pixels of a colour in the square of half-width `reach` around (x, y): the playfield around a
  // ship, away from the status line.
  static int CountPixelsNear(int x, int y, int reach, int colour) {
    int count = 0;
    for (int py = y - reach; py <= y + reach; ++py) {
      for (int px = x - reach; px <= x + reach; ++px) {
        if (px < 0 || py < 0 || px >= ScreenWidth || py >= ScreenHeight) continue;
        count += Screen().At(px, py) == colour ? 1 : 0;
      }
    }
    return count;
  }

  // The pixels a drawing produces on a black screen (the screen is left black).
  template <typename Draw>
  static std::array<uint8_t, ScreenWidth * ScreenHeight> PixelsOf(Draw draw) {
    ClearDevice();
    draw();
    auto pixels = Screen().Pixels;
    ClearDevice();
    return pixels;
  }

  VirtualHost host_;
};

}  // namespace korvanex::testing
