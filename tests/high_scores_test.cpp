// The high-score table and the name entry: places, shifting, typed names, both players, the table.
#include "screens/high_scores.h"

#include <gtest/gtest.h>

#include <map>

#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "screen_test_support.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

using testing::CountColour;
using testing::KeepPicture;

std::string NameOf(int place) {
  const HighScoreEntry& entry = Stored.Entries[place - 1];
  return std::string(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
}

// A game has just ended: the name entry runs with the keys scheduled from tick 10 on.
class NameEntryTest : public HostedTest {
 public:
  void SetUp() override {
    HostedTest::SetUp();
    Stored.GameMode = 0;
  }
  void Finished(int p, uint16_t score, int level = 3) {
    Game.HasClearedLevel[p] = true;
    Game.Score[p] = score;
    Game.Level[p] = static_cast<int16_t>(level);
  }
  void Type(const std::string& text) { host_.TypeAt(next_++, text); }
  void Press(Key key) { host_.PressAt(next_++, key); }
  // Runs the entry; stopped at tick 3000 so a test can never hang.
  void Enter() {
    host_.StopAtTick(3000);
    try {
      EnterHighScore();
    } catch (const HeadlessStop&) {
      ADD_FAILURE() << "the name entry did not end";
    }
  }
  int64_t next_ = 10;
};

TEST_F(NameEntryTest, PlacesAgainstTheDefaultTable) {
  struct Case {
    uint16_t score;
    int place;
  };
  for (const Case& c : std::vector<Case>{{12000, 1},
                                         {65535, 1},
                                         {11999, 2},
                                         {9000, 3},
                                         {8999, 4},
                                         {500, 20},
                                         {999, 20},
                                         {499, 0},
                                         {0, 0}}) {
    EXPECT_EQ(HighScorePlace(c.score), c.place) << c.score;
  }
}

TEST_F(NameEntryTest, ATopScoreMovesEveryEntryDown) {
  const StoredBlock before = Stored;
  Finished(0, 12000, 5);
  Type("Max");
  Press(Key::Enter);
  Enter();
  EXPECT_EQ(NewEntryPlace, 1);
  EXPECT_EQ(NameOf(1), "Max");
  EXPECT_EQ(Stored.Entries[0].Points, 12000);
  EXPECT_EQ(Stored.Entries[0].LevelMark, 5);
  EXPECT_EQ(Stored.Entries[0].Day, 21);  // the virtual machine's date, 21.12.2026
  EXPECT_EQ(Stored.Entries[0].Month, 12);
  EXPECT_EQ(Stored.Entries[0].Year, 126);
  for (int place = 2; place <= 20; ++place) {
    EXPECT_EQ(Stored.Entries[place - 1], before.Entries[place - 2]) << place;
  }
  EXPECT_TRUE(Game.BlockChanged);
}

TEST_F(NameEntryTest, TheLowestPlaceReplacesTheLastEntry) {
  const StoredBlock before = Stored;
  Finished(0, 500);
  Type("Lo");
  Press(Key::Enter);
  Enter();
  EXPECT_EQ(NewEntryPlace, 20);
  EXPECT_EQ(NameOf(20), "Lo");
  for (int place = 1; place <= 19; ++place) {
    EXPECT_EQ(Stored.Entries[place - 1], before.Entries[place - 1]);
  }
}

TEST_F(NameEntryTest, NoOfferBelowTheTableOrWithoutAClearedLevel) {
  Finished(0, 499);
  Type("x");
  Enter();
  EXPECT_EQ(NewEntryPlace, 0);
  EXPECT_FALSE(Game.BlockChanged);
  EXPECT_EQ(host_.PendingEvents(), 1u);  // nobody asked for a name

  Game.HasClearedLevel[0] = false;
  Game.Score[0] = 20000;
  Enter();
  EXPECT_EQ(NewEntryPlace, 0);
  EXPECT_EQ(Stored.Entries, InitialStoredBlock().Entries);
}

TEST_F(NameEntryTest, EscOrAnEmptyNameDiscardsThePlace) {
  struct Case {
    const char* what;
    std::function<void(NameEntryTest&)> keys;
  };
  const std::vector<Case> cases = {
      {"esc",
       [](auto& t) {
         t.Type("Max");
         t.Press(Key::Escape);
       }},
      {"empty name", [](auto& t) { t.Press(Key::Enter); }},
      {"typed away again",
       [](auto& t) {
         t.Type("ab");
         t.Press(Key::Backspace);
         t.Press(Key::Backspace);
         t.Press(Key::Backspace);  // Backspace on an empty name does nothing
         t.Press(Key::Enter);
       }},
  };
  for (const Case& c : cases) {
    Game.BlockChanged = false;
    Finished(0, 9000);
    c.keys(*this);
    Enter();
    EXPECT_EQ(NewEntryPlace, 0) << c.what;
    EXPECT_FALSE(Game.BlockChanged) << c.what;
    EXPECT_EQ(Stored.Entries, InitialStoredBlock().Entries) << c.what;
  }
}

TEST_F(NameEntryTest, TypedNames) {
  struct Case {
    const char* what;
    std::function<void(NameEntryTest&)> keys;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"the eleventh character is ignored", [](auto& t) { t.Type("ABCDEFGHIJKL"); }, "ABCDEFGHIJ"},
      {"a capital K is a letter", [](auto& t) { t.Type("Kab"); }, "Kab"},
      {"the left arrow takes one back",
       [](auto& t) {
         t.Type("abc");
         t.Press(Key::Left);
         t.Type("d");
       },
       "abd"},
      {"other keys without a character are ignored",
       [](auto& t) {
         t.Type("a");
         t.Press(Key::Up);
         t.Press(Key::Right);
         t.Press(Key::Down);
         t.Press(Key::F1);
         t.Type("b");
       },
       "ab"},
      {"backspace",
       [](auto& t) {
         t.Type("xy");
         t.Press(Key::Backspace);
         t.Type("z");
       },
       "xz"},
      {"blanks and signs", [](auto& t) { t.Type("A b-1"); }, "A b-1"},
  };
  for (const Case& c : cases) {
    ResetStoredBlock();
    Finished(0, 12000);
    c.keys(*this);
    Press(Key::Enter);
    Enter();
    EXPECT_EQ(NewEntryPlace, 1) << c.what;
    EXPECT_EQ(NameOf(1), c.name) << c.what;
  }
}

TEST_F(NameEntryTest, TheSecondPlayerEntersAfterTheFirst) {
  Stored.GameMode = 1;
  Finished(0, 9500, 4);
  Finished(1, 9600, 6);
  Type("One");
  Press(Key::Enter);
  Type("Two");
  Press(Key::Enter);
  Enter();
  // Player 0 took place 3; player 1's place is found in the table that holds it.
  EXPECT_EQ(NewEntryPlace, 3);
  EXPECT_EQ(NameOf(3), "Two");
  EXPECT_EQ(Stored.Entries[2].LevelMark, 6);
  EXPECT_EQ(NameOf(4), "One");
  EXPECT_EQ(Stored.Entries[3].Points, 9500);
  EXPECT_EQ(Stored.Entries[4].Points, 9000);
}

TEST_F(NameEntryTest, OnlyTheFirstPlayerInOnePlayerMode) {
  Finished(0, 100);
  Finished(1, 12000);
  Type("x");
  Enter();
  EXPECT_EQ(NewEntryPlace, 0);
  EXPECT_EQ(Stored.Entries, InitialStoredBlock().Entries);
}

TEST_F(NameEntryTest, TwoShipsAtOnceMarkTheLevel) {
  Stored.GameMode = 2;
  Finished(0, 12000, 5);
  Finished(1, 0);
  Type("Duo");
  Press(Key::Enter);
  Enter();
  EXPECT_EQ(Stored.Entries[0].LevelMark, 69);
  // The level reached by both ships is player 0's, also for the second player's entry.
  ResetStoredBlock();
  Stored.GameMode = 3;
  Finished(0, 0, 7);
  Finished(1, 12000, 0);
  Type("Two");
  Press(Key::Enter);
  Enter();
  EXPECT_EQ(Stored.Entries[0].LevelMark, 64 + 7);
}

TEST_F(NameEntryTest, TheCursorBlinksThreeTicksOnThreeOff) {
  Finished(0, 12000);
  // Whether the cursor is lit at each wait of the entry, by tick.
  // A tick's last wait counts: the cursor is drawn between the waits of its tick.
  std::map<int64_t, bool> seen;
  host_.OnWait([&](int64_t tick) {
    if (tick < 29) seen[tick] = CountColour(200, 200, 260, 240, 14) > 0;
  });
  host_.TypeAt(29, "Q");
  host_.PressAt(60, Key::Enter);
  Enter();
  // The entry starts at tick 0: shown from tick 3 to 5, hidden from 6 to 8, and so on.
  int checked = 0;
  for (const auto& [tick, lit] : seen) {
    EXPECT_EQ(lit, (tick / 3) % 2 == 1) << "tick " << tick;
    ++checked;
  }
  EXPECT_GE(checked, 8);
  EXPECT_EQ(NameOf(1), "Q");
}

TEST_F(NameEntryTest, TheEntryScreenTexts) {
  Stored.GameMode = 1;
  Finished(1, 12000);
  int yellow = 0;
  int white = 0;
  AtTick(5, [&] {
    KeepPicture("name_entry");
    yellow = CountColour(100, 0, 400, 30, 14);
    white = CountColour(100, 0, 400, 30, 15);
  });
  host_.PressAt(6, Key::Escape);
  Enter();
  // Player 2's texts are yellow, among them "Spieler 2" at the top.
  EXPECT_GT(yellow, 0);
  EXPECT_EQ(white, 0);
}

TEST_F(NameEntryTest, TheTableHighlightsTheNewEntry) {
  Finished(0, 7200);
  Type("Neu");
  Press(Key::Enter);
  Enter();
  ASSERT_EQ(NewEntryPlace, 7);
  ClearDevice();
  SetUserCharSize(3, 2, 3, 2);
  ShowHighScores();
  KeepPicture("high_scores");
  const int rowTop = 50 + 20 * 7;
  EXPECT_GT(CountColour(40, rowTop, 300, rowTop + 15, 12), 0);  // the new entry in light red
  EXPECT_EQ(CountColour(40, rowTop, 300, rowTop + 15, 7), 0);
  EXPECT_GT(CountColour(40, 70, 300, 85, 15), 0);  // place 1 in white
  EXPECT_GT(CountColour(340, 70, 600, 85, 7), 0);  // place 11 in grey
  EXPECT_EQ(CountColour(340, 70, 600, 85, 12), 0);
}

}  // namespace
}  // namespace korvanex
