// The game state: program-start values, the stored arrangement and the ship colours by arrangement.
#include "gameplay/game_state.h"

#include <gtest/gtest.h>

#include "program/program.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

TEST(GameState, ProgramStartValues) {
  // Some fields first get values other than their starting ones, so that the checks on them show
  // ResetAllState at work.
  Game.TitleDemo = false;
  Game.BrakeFactor = 8;
  Game.SaucerPressure = {5, 6};
  Game.BlockChanged = true;
  ResetAllState();
  EXPECT_TRUE(Game.TitleDemo);
  EXPECT_EQ(Game.BrakeFactor, 1);
  EXPECT_FALSE(Game.BlockChanged);
  EXPECT_EQ(Game.CurrentPlayer, 0);
  EXPECT_EQ(Game.FrameDeadline, 0u);
  EXPECT_EQ(Game.LevelClock, 0);
  EXPECT_EQ(Game.TrickleDue, 0u);
  EXPECT_EQ(Game.SaucerPressure, (PerPlayer<uint16_t>{0, 0}));
}

TEST(GameState, ArrangementComesFromTheStoredBlock) {
  ResetAllState();
  for (const uint8_t mode : {0, 1, 2, 3}) {
    // Nothing is reset between the modes: GameMode has to follow the stored block at once.
    Stored.GameMode = mode;
    EXPECT_EQ(GameMode(), mode);
  }
}

TEST(GameState, ShipColoursByArrangement) {
  ResetAllState();
  struct Case {
    uint8_t Mode;
    uint8_t Player0, Player1;
  };
  // Mode 0 gives both players the same colour; in the other modes 15 and 14 tell them apart.
  const Case cases[] = {{0, 12, 12}, {1, 15, 14}, {2, 15, 14}, {3, 15, 14}};
  for (const Case& c : cases) {
    Stored.GameMode = c.Mode;
    EXPECT_EQ(ShipColour(0), c.Player0) << "mode " << int{c.Mode};
    EXPECT_EQ(ShipColour(1), c.Player1) << "mode " << int{c.Mode};
  }
  ResetAllState();
}

TEST(GameState, Constants) {
  EXPECT_EQ(std::string(GravityText), " Gravitation!!!");
  // sizeof counts the closing zero, so one is taken off: a blank, 11 letters and 3 exclamation
  // marks make 15.
  EXPECT_EQ(sizeof(GravityText) - 1, 15u);
  EXPECT_EQ(SpawnDistance, 200);
  EXPECT_EQ(FreeShipStep, 3000);
  EXPECT_EQ(MostLives, 9);
}

}  // namespace
}  // namespace korvanex
