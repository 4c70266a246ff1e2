// Whole games in each of the four player arrangements, played in-process on the virtual machine:
// a cleared level, a lost ship, pause and abandon, and game over.
#include <gtest/gtest.h>

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "objects/space_object.h"
#include "ships/ship.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr int64_t GameTimeLimit = 20000;  // ticks; about 18 minutes of play

class ArrangementTest : public HostedTest, public ::testing::WithParamInterface<uint8_t> {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Stored.GameMode = GetParam();
    Stored.SoundLevel = 0;
    Game.TitleDemo = false;
    Game.Level = {0, 0};
    SetKeyFlags(FlagNumLock);
    // The player message and the bonus screen wait for a key: an ignored key comes now and then.
    for (int64_t tick = 5; tick < GameTimeLimit; tick += 25) host_.PressAt(tick, Key::Q);
  }

  bool BothFly() const { return GetParam() >= 2; }

  // Ends the game with the boss key at the given tick.
  void BossKeyAt(int64_t tick) {
    host_.DownAt(tick, Key::LeftCtrl);
    host_.PressAt(tick + 1, Key::Escape);
    host_.UpAt(tick + 30, Key::LeftCtrl);
  }

  // Puts an object of the current player's list onto every ship that flies unshielded.
  static void RamShips() {
    if (!Game.TurnRunning) return;
    SpaceObject* object = ObjectHead[Game.CurrentPlayer];
    for (ShipRecord& ship : Ships) {
      if (!object || ship.Energy == 0 || ship.ShieldTimer != 0) continue;
      object->X = ship.X;
      object->Y = ship.Y;
      object->VX = ship.VX;
      object->VY = ship.VY;
      object = object->Next;
    }
  }
};

TEST_P(ArrangementTest, ClearedLevelGivesTheBonusAndTheNextLevel) {
  AtTick(60, [] {
    ASSERT_TRUE(Game.TurnRunning);
    FreeObjects(Game.CurrentPlayer);
  });
  int levelAfterBonus = -1;
  int playerAfterBonus = -1;
  AtTick(400, [&] {
    levelAfterBonus = Game.Level[0];
    playerAfterBonus = Game.CurrentPlayer;
  });
  BossKeyAt(500);
  ASSERT_TRUE(PlayGameUntil(GameTimeLimit));
  EXPECT_TRUE(Game.HasClearedLevel[0]);
  EXPECT_EQ(Game.HasClearedLevel[1], BothFly());
  EXPECT_EQ(levelAfterBonus, 1);
  EXPECT_EQ(Game.Level[1], 0);
  // Taking turns, the bonus screen hands the next turn to the second player.
  EXPECT_EQ(playerAfterBonus, GetParam() == 1 ? 1 : 0);
}

TEST_P(ArrangementTest, LostShipCostsALifeAndTheNextShipComes) {
  AtTick(60, [] {
    SpaceObject* rock = ObjectHead[0];
    ASSERT_NE(rock, nullptr);
    rock->X = Ships[0].X;
    rock->Y = Ships[0].Y;
    rock->VX = rock->VY = 0;
  });
  bool newShip = false;
  bool relaunchDone = false;
  host_.OnWait([&](int64_t tick) {
    if (tick < 70 || !Game.TurnRunning) return;
    if (Game.Lives[0] == 1 && Ships[0].Energy == 14 && Ships[0].X == (BothFly() ? 330 : 320)) {
      newShip = true;
    }
  });
  if (BothFly()) {
    // The other ship flies on: the turn goes on and Enter re-launches the lost one.
    host_.PressAt(200, Key::Enter);
  }
  AtTick(250, [&] { relaunchDone = Ships[0].Energy > 0; });
  BossKeyAt(400);
  ASSERT_TRUE(PlayGameUntil(GameTimeLimit));
  EXPECT_EQ(Game.Lives[0], 1);
  EXPECT_TRUE(newShip);
  EXPECT_TRUE(relaunchDone);
}

TEST_P(ArrangementTest, PauseAndAbandonUntilTheGameIsOver) {
  // Each abandoned turn costs both players a ship; three of them end every arrangement's game. The
  // pause lasts from one tick to the next, between two of the ignored keys.
  for (const int64_t tick : {100, 600, 1100}) {
    host_.PressAt(tick, Key::Escape);
    host_.PressAt(tick + 1, Key::Escape);
  }
  int livesAfterFirst = -9;
  AtTick(400, [&] { livesAfterFirst = Game.Lives[0]; });
  ASSERT_TRUE(PlayGameUntil(GameTimeLimit));
  EXPECT_EQ(livesAfterFirst, 1);
  EXPECT_EQ(Game.Lives, (PerPlayer<int16_t>{-1, -1}));
  EXPECT_TRUE(Game.GameOver);
  EXPECT_FALSE(Game.HasClearedLevel[0]);
}

TEST_P(ArrangementTest, GameOverWhenEveryShipIsLost) {
  host_.OnWait([this](int64_t tick) {
    if (tick > 60 && tick % 10 == 0) RamShips();
  });
  ASSERT_TRUE(PlayGameUntil(GameTimeLimit));
  EXPECT_TRUE(Game.GameOver);
  EXPECT_LT(Game.Lives[0], 0);
  if (GetParam() > 0) {
    EXPECT_LT(Game.Lives[1], 0);
  }
  EXPECT_LE(LiveObjectCount(), ObjectPoolCapacity());
}

INSTANTIATE_TEST_SUITE_P(AllArrangements, ArrangementTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

}  // namespace
}  // namespace korvanex
