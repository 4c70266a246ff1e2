// The state dump: every record's fields under their own names, with the values the records hold.
#include "inspection/state_dump.h"

#include <gtest/gtest.h>

#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "program/program.h"
#include "ships/hits.h"
#include "ships/ship.h"
#include "sound/sound.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// Puts known values into the global game records, takes one snapshot with StateDump and reads the
// fields back out of the JSON by name. Every test shares those globals, so the fixture resets them
// before and after each one. A test therefore sets only what it checks and can count on reset
// values elsewhere, as with GameOver being false. Assignments must come before the StateDump call,
// because the checks read the returned snapshot.
class StateDumpTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
};

TEST_F(StateDumpTest, GameStateWithBothPlayersAndTheStoredSettings) {
  Game.CurrentPlayer = 1;
  Game.BrakeFactor = 4;
  Game.TurnRunning = true;
  Game.FrameDeadline = 1573039;
  // 65535 is the highest 16-bit score; a dump that went through a signed 16-bit type would show
  // -1.
  Game.Score = {65535, 12};
  Game.LevelSpeed = {0.75, 1.5};
  Game.GravityOn = {false, true};
  Game.EggCount = {0, 11};
  // These two live in the stored block, yet the dump lists them under GameState beside the running
  // game's fields.
  Stored.GameMode = 2;
  Stored.SoundLevel = 1;
  const auto dump = StateDump(42);
  EXPECT_EQ(dump["tick"], 42);
  EXPECT_EQ(dump["screen"], "text");
  const auto& game = dump["GameState"];
  EXPECT_EQ(game["CurrentPlayer"], 1);
  EXPECT_EQ(game["BrakeFactor"], 4);
  EXPECT_EQ(game["TurnRunning"], true);
  EXPECT_EQ(game["GameOver"], false);
  EXPECT_EQ(game["FrameDeadline"], 1573039);
  EXPECT_EQ(game["GameMode"], 2);
  EXPECT_EQ(game["SoundLevel"], 1);
  EXPECT_EQ(game["Players"][0]["Score"], 65535);
  EXPECT_EQ(game["Players"][1]["Score"], 12);
  EXPECT_EQ(game["Players"][1]["LevelSpeed"], 1.5);
  EXPECT_EQ(game["Players"][1]["GravityOn"], true);
  EXPECT_EQ(game["Players"][1]["EggCount"], 11);  // a number, not a character
}

TEST_F(StateDumpTest, ShipsListOnlyTheShotsInFlight) {
  Ships[1].X = 320.5;
  Ships[1].Heading = 1.57075;
  Ships[1].Energy = 14;
  Ships[1].ShotsInFlight = 2;
  // The braces fill the shot by position: the fourth value is VY and the fifth is Life, as the
  // checks below rely on.
  Ships[1].Shots[0] = {10, 20, 1.5, -2.5, 30};
  Ships[1].Shots[1] = {11, 21, 0, 0, 5};
  Ships[1].Shots[2] = {99, 99, 0, 0, 99};  // a leftover, not in flight
  Ships[0].ShotsInFlight = 100;            // never more than the slots there are
  const auto dump = StateDump(0);
  const auto& ship = dump["Ships"][1];
  EXPECT_EQ(ship["X"], 320.5);
  EXPECT_EQ(ship["Energy"], 14);
  // ASSERT, not EXPECT: indexing a const JSON array past its end is undefined, so a short list
  // must stop the test here.
  ASSERT_EQ(ship["Shots"].size(), 2u);
  EXPECT_EQ(ship["Shots"][0]["X"], 10);
  EXPECT_EQ(ship["Shots"][0]["VY"], -2.5);
  EXPECT_EQ(ship["Shots"][1]["Life"], 5);
  EXPECT_EQ(dump["Ships"][0]["Shots"].size(), 8u);
}

TEST_F(StateDumpTest, ObjectListsHeadFirstAndTheWreckSlots) {
  CreateObject(100, 50, 30, 1, 0);
  CreateObject(200, 60, 15, 1, 0);
  ASSERT_EQ(ObjectCount(1), 2);
  Wrecks[8].Size = 7;
  Wrecks[8].Colour = 12;
  ShipWreckSlot = 9;
  const auto dump = StateDump(0);
  EXPECT_TRUE(dump["Objects"][0].empty());
  const auto& list = dump["Objects"][1];
  ASSERT_EQ(list.size(), 2u);
  // Compared with the head itself rather than 100 or 200, so the test does not depend on which end
  // a new object joins.
  EXPECT_EQ(list[0]["X"], ObjectHead[1]->X);
  EXPECT_EQ(list[0]["Size"], ObjectHead[1]->Size);
  EXPECT_EQ(list[1]["X"], ObjectTail[1]->X);
  for (const char* key :
       {"VX", "VY", "Timer", "State", "HitPoints", "Colour", "LineStyle", "LinePattern"}) {
    EXPECT_TRUE(list[1].contains(key)) << key;
  }
  ASSERT_EQ(dump["Wrecks"].size(), 9u);
  EXPECT_EQ(dump["Wrecks"][8]["Size"], 7);
  EXPECT_EQ(dump["Wrecks"][8]["Colour"], 12);
  EXPECT_EQ(dump["ShipWreckSlot"], 9);
}

TEST_F(StateDumpTest, FloatingNumberAndSound) {
  FloatingNumber = {300, 200, -1, 40, 14};
  Sounds.CurrentSound = SoundEffect::Of({10, 20, 255});
  Sounds.SoundStep = 2;
  const auto dump = StateDump(0);
  EXPECT_EQ(dump["FloatingNumber"]["Value"], -1);
  EXPECT_EQ(dump["FloatingNumber"]["Colour"], 14);
  // Three bytes set give exactly three numbers, and 255 stays unsigned.
  EXPECT_EQ(dump["Sound"]["CurrentSound"], nlohmann::ordered_json::array({10, 20, 255}));
  EXPECT_EQ(dump["Sound"]["SoundStep"], 2);
}

TEST_F(StateDumpTest, StoredNamesAsUtf8OfTheirLength) {
  HighScoreEntry& entry = Stored.Entries[3];
  const std::string name = "M\x81ller!!!!";  // Müller and leftovers beyond the length
  std::copy(name.begin(), name.end(), entry.Name.begin());
  // The length counts stored bytes: M, 0x81, l, l, e, r. As UTF-8 the same name takes seven, since
  // 0x81 becomes two.
  entry.NameLength = 6;
  Stored.Entries[4].NameLength = 200;  // a broken length reads no further than the name
  Stored.Checksum = 0xFFFFFFFF;
  const auto dump = StateDump(0);
  const auto& entries = dump["StoredBlock"]["Entries"];
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries[3]["Name"], "M\xC3\xBCller");
  // The length of 200 is cut to the ten bytes the name field holds.
  EXPECT_EQ(entries[4]["Name"].get<std::string>().size(), 10u);
  EXPECT_EQ(dump["StoredBlock"]["Checksum"], 0xFFFFFFFFu);
}

}  // namespace
}  // namespace korvanex
