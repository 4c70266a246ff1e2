// Whole games in all four arrangements: a cleared level, a lost ship, pause and abandon, game over.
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

class ArrangementTest : public HostedTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Stored.GameMode = static_cast<uint8_t>(GetParam());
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
  AtTick(60, [this] {
    SpaceObject* rock = ObjectHead[0];
    ASSERT_NE(rock, nullptr);
    rock->X = Ships[0].X;
    rock->Y = Ships[0].Y;
    rock->VX = rock->VY = 0;
    if (BothFly()) {
      Ships[1].X = 100;
      Ships[1].Y = 400;
    }
  });
  // Once the ship is lost, everything is kept in a corner, so that the next ship starts safely.
  int16_t livesAfterLoss = -9;
  host_.OnWait([&](int64_t tick) {
    if (tick < 61 || (livesAfterLoss == -9 && Ships[0].Energy != 0)) return;
    if (livesAfterLoss == -9) livesAfterLoss = Game.Lives[0];
    for (SpaceObject* o = ObjectHead[Game.CurrentPlayer]; o; o = o->Next) {
      o->X = 600;
      o->Y = 40;
      o->VX = o->VY = 0;
    }
  });
  // Taking turns, the next turn is the second player's; with both ships at once the other ship
  // flies on and Enter brings the lost one back.
  if (BothFly()) host_.PressAt(200, Key::Enter);
  const int nextShip = GetParam() == 1 ? 1 : 0;
  bool nextShipFlies = false;
  AtTick(300, [&] {
    nextShipFlies = Game.TurnRunning && Game.CurrentPlayer == nextShip &&
                    Ships[nextShip].Energy > 0 && Ships[nextShip].X != ParkedPosition;
  });
  BossKeyAt(400);
  ASSERT_TRUE(PlayGameUntil(GameTimeLimit));
  EXPECT_EQ(livesAfterLoss, 1);
  EXPECT_TRUE(nextShipFlies);
}

TEST_P(ArrangementTest, PauseAndAbandonUntilTheGameIsOver) {
  // Each abandoned turn costs both players a ship; three of them end every arrangement's game. The
  // pause lasts from one tick to the next, between two of the ignored keys; shields keep the ships
  // from being lost otherwise.
  for (const int64_t tick : {100, 600, 1100}) {
    host_.PressAt(tick, Key::Escape);
    host_.PressAt(tick + 1, Key::Escape);
  }
  host_.OnWait([](int64_t) {
    for (ShipRecord& ship : Ships) ship.ShieldTimer = 6;
  });
  int livesAfterFirst = -9;
  AtTick(400, [&] { livesAfterFirst = Game.Lives[0]; });
  ASSERT_TRUE(PlayGameUntil(GameTimeLimit));
  EXPECT_EQ(livesAfterFirst, 1);
  EXPECT_EQ(Game.Lives, (PerPlayer<int16_t>{-1, -1}));
  EXPECT_TRUE(Game.GameOver);
}

TEST_P(ArrangementTest, GameOverWhenEveryShipIsLost) {
  host_.OnWait([](int64_t tick) {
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
