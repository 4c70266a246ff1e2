// The title screen: its keys and options, the drawn layout, the attract rocks, leaving the screen.
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "objects/space_object.h"
#include "screen_test_support.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

using testing::CountColour;
using testing::CountLit;
using testing::KeepPicture;

// One title screen after a game (no attract rocks) on its own virtual machine, with keys scheduled
// from tick 10 on.
class TitleRun {
 public:
  TitleRun() {
    ResetAllState();
    AttachHost(host_);
    StartGraphics();
    Game.TitleDemo = false;
  }
  ~TitleRun() {
    DetachHost();
    ResetAllState();
  }
  TitleRun(const TitleRun&) = delete;
  TitleRun& operator=(const TitleRun&) = delete;

  // Runs the screen; the run is stopped at tick 5000 so a test can never hang.
  bool Run() {
    host_.StopAtTick(5000);
    try {
      return RunTitleScreen();
    } catch (const HeadlessStop&) {
      ADD_FAILURE() << "the title screen did not return";
    }
    return false;
  }
  void Type(const std::string& text) { host_.TypeAt(next_++, text); }
  void PressAt(int64_t tick, Key key) {
    host_.PressAt(tick, key);
    next_ = std::max(next_, tick + 1);
  }
  void TypeAt(int64_t tick, const std::string& text) {
    host_.TypeAt(tick, text);
    next_ = std::max(next_, tick + 1);
  }
  void Press(Key key) { host_.PressAt(next_++, key); }
  void WithAlt(Key key) {
    host_.DownAt(next_, Key::LeftAlt);
    host_.PressAt(next_, key);
    host_.UpAt(next_ + 1, Key::LeftAlt);
    next_ += 2;
  }
  // Runs the action once, at the first wait at or after the tick.
  void AtTick(int64_t tick, std::function<void()> action) {
    host_.OnWait([tick, action, done = false](int64_t now) mutable {
      if (done || now < tick) return;
      done = true;
      action();
    });
  }

 private:
  VirtualHost host_;
  int64_t next_ = 10;
};

TEST(TitleScreenKeys, KeysChooseLevelsOrQuit) {
  struct Case {
    const char* what;
    std::function<void(TitleRun&)> keys;
    bool result;
    int level;
  };
  const std::vector<Case> cases = {
      {"space", [](auto& t) { t.Press(Key::Space); }, true, 0},
      {"enter", [](auto& t) { t.Press(Key::Enter); }, true, 0},
      {"7", [](auto& t) { t.Type("7"); }, true, 7},
      {":", [](auto& t) { t.Type(":"); }, true, 10},
      {"?", [](auto& t) { t.Type("?"); }, true, 15},
      {"A", [](auto& t) { t.Type("A"); }, true, 17},
      {"C", [](auto& t) { t.Type("C"); }, true, 19},
      {"O", [](auto& t) { t.Type("O"); }, true, 31},
      {"!", [](auto& t) { t.Type("!"); }, true, 21},
      {"#", [](auto& t) { t.Type("#"); }, true, 23},
      {")", [](auto& t) { t.Type(")"); }, true, 29},
      {"=", [](auto& t) { t.Type("="); }, true, 30},
      {"F1", [](auto& t) { t.Press(Key::F1); }, true, 11},
      {"F10", [](auto& t) { t.Press(Key::F10); }, true, 20},
      {"Alt+1", [](auto& t) { t.WithAlt(Key::Digit1); }, true, 11},
      {"Alt+0", [](auto& t) { t.WithAlt(Key::Digit0); }, true, 20},
      {"Alt+minus", [](auto& t) { t.WithAlt(Key::Minus); }, true, 21},
      {"Alt+equals", [](auto& t) { t.WithAlt(Key::Equals); }, true, 22},
      {"up", [](auto& t) { t.Press(Key::Up); }, true, 24},
      {"left", [](auto& t) { t.Press(Key::Left); }, true, 27},
      {"right", [](auto& t) { t.Press(Key::Right); }, true, 29},
      {"esc", [](auto& t) { t.Press(Key::Escape); }, false, 1},
      // Ignored keys, then a level key that proves it.
      {"down is ignored",
       [](auto& t) {
         t.Press(Key::Down);
         t.Type("5");
       },
       true, 5},
      {"lower case is ignored",
       [](auto& t) {
         t.Type("a");
         t.Type("5");
       },
       true, 5},
      {"P is ignored",
       [](auto& t) {
         t.Type("P");
         t.Type("5");
       },
       true, 5},
      {"tab is ignored",
       [](auto& t) {
         t.Press(Key::Tab);
         t.Type("5");
       },
       true, 5},
      {"/ is ignored",
       [](auto& t) {
         t.Type("/");
         t.Type("5");
       },
       true, 5},
      {"F8 is the brake",
       [](auto& t) {
         t.Press(Key::F8);
         t.Type("3");
       },
       true, 3},
      {"Alt+8 is the brake",
       [](auto& t) {
         t.WithAlt(Key::Digit8);
         t.Type("3");
       },
       true, 3},
  };
  for (const Case& c : cases) {
    TitleRun run;
    c.keys(run);
    EXPECT_EQ(run.Run(), c.result) << c.what;
    EXPECT_EQ(Game.Level[0], c.level) << c.what;
    EXPECT_EQ(Game.Level[1], c.level) << c.what;
    EXPECT_FALSE(Game.TitleDemo) << c.what;
  }
}

TEST(TitleScreenOptions, BrakeCyclesAndMarksTheBlockChanged) {
  TitleRun t;
  const std::vector<int> expected = {2, 4, 8, 1, 2};
  size_t seen = 0;
  // Each key on an even tick; the brake is looked at on the odd tick after it.
  for (size_t i = 0; i < expected.size(); ++i) {
    t.TypeAt(10 + 2 * static_cast<int64_t>(i), i + 1 < expected.size() ? "B" : "b");
    t.AtTick(11 + 2 * static_cast<int64_t>(i), [&, i] {
      EXPECT_EQ(Game.BrakeFactor, expected[i]) << i;
      ++seen;
    });
  }
  t.PressAt(30, Key::Escape);
  EXPECT_FALSE(t.Run());
  EXPECT_EQ(seen, expected.size());
  EXPECT_EQ(Game.BrakeFactor, 2);
  EXPECT_TRUE(Game.BlockChanged);
}

TEST(TitleScreenOptions, SoundAndPlayersCycleAndShowTheSecondPlayersKeys) {
  TitleRun t;
  Stored.SoundLevel = 0;
  Stored.GameMode = 0;
  struct Step {
    const char* key;
    int sound;
    int mode;
    bool secondPlayerKeys;
  };
  const std::vector<Step> steps = {
      {"T", 1, 0, false}, {"t", 2, 0, false}, {"T", 3, 0, false}, {"T", 0, 0, false},
      {"S", 0, 1, false}, {"s", 0, 2, true},  {"S", 0, 3, true},  {"S", 0, 0, false},
  };
  size_t seen = 0;
  // Each key on an even tick; the options are looked at on the odd tick after it.
  for (size_t i = 0; i < steps.size(); ++i) {
    t.TypeAt(10 + 2 * static_cast<int64_t>(i), steps[i].key);
    t.AtTick(11 + 2 * static_cast<int64_t>(i), [&, i] {
      EXPECT_EQ(Stored.SoundLevel, steps[i].sound) << i;
      EXPECT_EQ(Stored.GameMode, steps[i].mode) << i;
      // The second player's keys stand in yellow at x = 370.
      EXPECT_EQ(CountColour(370, 300, 460, 412, 14) > 0, steps[i].secondPlayerKeys) << i;
      ++seen;
    });
  }
  t.PressAt(40, Key::Escape);
  EXPECT_FALSE(t.Run());
  EXPECT_EQ(seen, steps.size());
  EXPECT_TRUE(Game.BlockChanged);
}

TEST(TitleScreenOptions, ALevelKeyAloneChangesNoOption) {
  TitleRun t;
  t.Type("4");
  EXPECT_TRUE(t.Run());
  EXPECT_FALSE(Game.BlockChanged);
  EXPECT_EQ(Game.BrakeFactor, 1);
}

TEST(TitleScreenLayout, TheScreenShowsTableHelpLegendAndOptions) {
  TitleRun t;
  Stored.GameMode = 2;
  t.AtTick(8, [] { KeepPicture("title_screen"); });
  t.Press(Key::Escape);
  EXPECT_FALSE(t.Run());
  EXPECT_GT(CountColour(240, 10, 400, 35, 12), 0);    // "KORVANEX" in light red
  EXPECT_GT(CountColour(40, 65, 300, 90, 15), 0);     // place 1 in white
  EXPECT_GT(CountColour(40, 95, 300, 255, 7), 0);     // the other places in grey
  EXPECT_GT(CountColour(0, 40, 60, 160, 12), 0);      // the star with its tail
  EXPECT_GT(CountColour(0, 300, 200, 450, 15), 0);    // the help panel
  EXPECT_GT(CountColour(460, 320, 490, 350, 10), 0);  // the large rock outline
  EXPECT_GT(CountColour(460, 350, 490, 370, 11), 0);  // the medium one
  EXPECT_GT(CountColour(465, 375, 480, 390, 13), 0);  // the small one
  EXPECT_GT(CountColour(460, 420, 490, 435, 14), 0);  // the saucer
  EXPECT_GT(CountColour(470, 400, 480, 410, 15), 0);  // the bonus object's circle
  EXPECT_GT(CountColour(450, 440, 460, 460, 12), 0);  // the ship icon of the free-ship line
  EXPECT_GT(CountColour(138, 410, 177, 430, 14), 0);  // "+1" beside the players
  EXPECT_GT(CountColour(370, 300, 460, 412, 14), 0);  // the second player's keys
}

TEST(TitleScreenLayout, DrawOptionsClearsTheValueColumnFirst) {
  TitleRun t;
  Stored.GameMode = 3;
  DrawOptions();
  const int yellowDuel = CountColour(138, 410, 177, 430, 14);
  EXPECT_GT(yellowDuel, 0);
  Stored.GameMode = 0;
  DrawOptions();
  EXPECT_EQ(CountColour(138, 410, 177, 430, 14), 0);
  EXPECT_EQ(CountColour(370, 300, 460, 412, 14), 0);
  EXPECT_EQ(GetColor(), 15);
  DrawSecondPlayerKeys(true);
  EXPECT_GT(CountColour(370, 300, 460, 412, 14), 0);
  DrawSecondPlayerKeys(false);
  EXPECT_EQ(CountLit(370, 300, 460, 412), 0);
}

// The first title screen of a run: rocks wait 900 idle ticks, then drift one step a tick until a
// key.
class AttractTest : public HostedTest {};

TEST_F(AttractTest, RocksWaitThenDriftUntilAKey) {
  ASSERT_TRUE(Game.TitleDemo);
  std::vector<Real> xs;
  host_.OnWait([&](int64_t) {
    if (ObjectHead[0] != nullptr) xs.push_back(ObjectHead[0]->X);
  });
  Real xAtStart = 0;
  int countAtStart = 0;
  AtTick(5, [&] {
    countAtStart = ObjectCount(0);
    xAtStart = ObjectHead[0] != nullptr ? ObjectHead[0]->X : -1;
  });
  Real xBeforeDrift = 0;
  AtTick(800, [&] { xBeforeDrift = ObjectHead[0] != nullptr ? ObjectHead[0]->X : -1; });
  AtTick(990, [] { KeepPicture("title_screen_first"); });
  host_.PressAt(1000, Key::Digit2);
  host_.StopAtTick(5000);
  EXPECT_TRUE(RunTitleScreen());
  EXPECT_EQ(countAtStart, 3);
  EXPECT_EQ(xBeforeDrift, xAtStart);  // nothing moved in the idle ticks
  ASSERT_FALSE(xs.empty());
  EXPECT_NE(xs.back(), xAtStart);  // after 900 ticks they drifted
  EXPECT_EQ(ObjectCount(0), 0);    // the key took them out of play
  EXPECT_FALSE(Game.TitleDemo);
  EXPECT_EQ(Game.Level[0], 2);
}

TEST_F(AttractTest, AnEarlyKeyEndsTheAnimationBeforeAnyRockMoved) {
  Real xAtStart = -1;
  AtTick(2, [&] { xAtStart = ObjectHead[0] != nullptr ? ObjectHead[0]->X : -1; });
  host_.PressAt(50, Key::Digit3);
  host_.StopAtTick(5000);
  EXPECT_TRUE(RunTitleScreen());
  EXPECT_GE(xAtStart, 0);
  EXPECT_EQ(ObjectCount(0), 0);
  EXPECT_FALSE(Game.TitleDemo);
  EXPECT_EQ(Game.Level[0], 3);
  EXPECT_LT(host_.CurrentTick(), 100);
}

TEST(TitleKeys, DispatchTable) {
  ResetAllState();
  struct Case {
    uint8_t key;
    int choice;
  };
  const std::vector<Case> cases = {
      {13, 0},   {32, 0},   {48, 0},  {57, 9},  {58, 10}, {64, 16},  {65, 17},
      {66, 99},  {67, 19},  {79, 31}, {80, 99}, {83, 99}, {84, 99},  {98, 99},
      {115, 99}, {116, 99}, {97, 99}, {47, 99}, {0, 99},  {255, 99},
  };
  for (const Case& c : cases) {
    bool quit = false;
    EXPECT_EQ(DispatchTitleKey(c.key, quit), c.choice) << int(c.key);
    EXPECT_FALSE(quit);
  }
  bool quit = false;
  EXPECT_EQ(DispatchTitleKey(27, quit), 1);
  EXPECT_TRUE(quit);
  ResetAllState();
}

TEST(TitleKeys, TranslationTable) {
  struct Case {
    uint8_t key;
    uint8_t flags;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {120, FlagAlt, 59},  {127, FlagAlt, 66},  {131, FlagAlt, 70}, {120, 0, 120},
      {119, FlagAlt, 119}, {132, FlagAlt, 132}, {33, 0, 69},        {41, 0, 77},
      {42, 0, 42},         {61, 0, 78},         {61, FlagAlt, 78},  {32, 0, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateTitleKey(c.key, c.flags), c.expected) << int(c.key);
  }
}

}  // namespace
}  // namespace korvanex
