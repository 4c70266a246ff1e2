// Whole-program scenes to look at: runs the program on a virtual machine and saves pictures.
// Only runs when KORVANEX_PLAYTEST_PICTURES names a folder; the pictures are for a person's eye.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "inspection/captures.h"
#include "objects/space_object.h"
#include "pc/machine.h"
#include "picture/png_writer.h"
#include "program/program.h"
#include "ships/ship.h"
#include "ships/shots.h"

namespace korvanex {
namespace {

class PlaytestScene : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("KORVANEX_PLAYTEST_PICTURES");
    if (folder == nullptr || folder[0] == 0) GTEST_SKIP() << "set KORVANEX_PLAYTEST_PICTURES";
    folder_ = folder;
    ResetAllState();
  }
  void TearDown() override { ResetAllState(); }

  // Runs the action at the first wait at or after the tick.
  void At(int64_t tick, std::function<void()> action) {
    host_.OnWait([tick, action, done = false](int64_t now) mutable {
      if (done || now < tick) return;
      done = true;
      action();
    });
  }
  // Runs the action at every wait from the tick on, until the last tick.
  void During(int64_t first, int64_t last, std::function<void()> action) {
    host_.OnWait([first, last, action](int64_t now) {
      if (now >= first && now <= last) action();
    });
  }
  void Picture(int64_t tick, const std::string& name) {
    At(tick, [this, name] {
      WritePng(folder_ / (name + ".png"), ScreenPicture());
      const int c = Game.CurrentPlayer;
      std::printf(
          "%s: tick %lld player %d level %d risiko %d lives %d/%d score %u/%u objects %d "
          "trickle %d/%d turn %d\n",
          name.c_str(), static_cast<long long>(host_.CurrentTick()), c, Game.Level[c],
          int(Game.RisikoLevel[c]), Game.Lives[0], Game.Lives[1], Game.Score[0], Game.Score[1],
          ObjectCount(c), Game.TrickleLeft[c], Game.TrickleTotal[c], int(Game.TurnRunning));
    });
  }
  // Keeps every object of player p's list still, a little ahead of ship s, so its shots hit.
  void PullObjectsAheadOfShip(int64_t first, int64_t last, int p, int s) {
    During(first, last, [p, s] {
      for (SpaceObject* o = ObjectHead[p]; o != nullptr; o = o->Next) {
        if (Ships[s].Energy == 0) return;
        o->X = Ships[s].X + 45;
        o->Y = Ships[s].Y;
        o->VX = 0;
        o->VY = 0;
      }
    });
  }
  // Fires ship s every second tick while its player's objects are in play.
  void AutoFire(int64_t first, int64_t last, int p, int s) {
    During(first, last, [p, s, lastShot = int64_t{0}, this]() mutable {
      const int64_t now = host_.CurrentTick();
      if (now < lastShot + 2 || !Game.TurnRunning || ObjectHead[p] == nullptr) return;
      lastShot = now;
      FireShot(s);
    });
  }
  void PictureEvery(int64_t first, int64_t last, int step, const std::string& prefix) {
    for (int64_t t = first; t <= last; t += step) Picture(t, prefix + std::to_string(t));
  }
  void FireEvery(int64_t first, int64_t last, int step, Key key = Key::Space) {
    for (int64_t t = first; t <= last; t += step) host_.PressAt(t, key);
  }
  void Run(int64_t stopTick) {
    host_.StopAtTick(stopTick);
    try {
      RunProgram(host_);
    } catch (const HeadlessStop&) {
    }
  }

  std::filesystem::path folder_;
  VirtualHost host_;
};

// One player clears level 0, loses all ships by Esc, enters the table.
TEST_F(PlaytestScene, OnePlayerGameToTheTable) {
  host_.PressAt(20, Key::Space);
  host_.PressAt(30, Key::S);
  host_.PressAt(40, Key::Digit0);
  PullObjectsAheadOfShip(60, 80, 0, 0);
  FireEvery(60, 78, 2);
  Picture(62, "p1_play_start");
  Picture(66, "p1_first_hit");
  Picture(75, "p1_split");
  for (int64_t t = 80; t <= 200; t += 4) Picture(t, "p1_t" + std::to_string(t));
  host_.PressAt(210, Key::A);  // leaves the bonus screen
  At(300, [] {
    Game.Score[0] = 7200;
    Game.FreeShipAt[0] = 60000;
  });
  for (int64_t t : {320, 340, 360, 380, 400, 420}) host_.PressAt(t, Key::Escape);
  Picture(330, "p1_pause");
  Picture(500, "p1_after_game");
  host_.TypeAt(520, "Tester");
  Picture(521, "p1_typing");
  host_.PressAt(540, Key::Enter);
  Picture(560, "p1_table");
  Run(600);
}

// A cleared level 2 or 5 leads to the Risiko form of level 3 or the trickle form of level 6.
TEST_F(PlaytestScene, RisikoAndTrickleLevels) {
  struct Case {
    Key start;
    std::string prefix;
  };
  for (const Case& c : {Case{Key::Digit2, "r3_"}, Case{Key::Digit5, "r6_"}}) {
    ResetAllState();
    host_ = VirtualHost();
    host_.PressAt(20, Key::Space);
    host_.PressAt(30, Key::S);
    host_.PressAt(40, c.start);
    PullObjectsAheadOfShip(60, 140, 0, 0);
    AutoFire(60, 140, 0, 0);
    host_.PressAt(170, Key::A);
    PictureEvery(150, 240, 4, c.prefix);
    PictureEvery(250, 500, 25, c.prefix);
    Run(520);
  }
}

// The duel with a weakened ship, then the last ship lost while Ctrl is held: the end box.
TEST_F(PlaytestScene, DuelPatternAndEndBox) {
  host_.PressAt(20, Key::Space);
  host_.PressAt(40, Key::Digit4);
  At(60, [] {
    Ships[0].Energy = 9;
    Ships[1].Energy = 3;
  });
  Picture(62, "d_pattern");
  At(80, [] { Game.Lives = {0, -1}; });
  host_.DownAt(85, Key::LeftCtrl);
  During(90, 200, [] {
    if (ObjectHead[0] != nullptr && Ships[0].Energy > 0) {
      ObjectHead[0]->X = Ships[0].X;
      ObjectHead[0]->Y = Ships[0].Y;
    }
  });
  PictureEvery(92, 158, 6, "d_end_");
  host_.UpAt(150, Key::LeftCtrl);
  host_.PressAt(160, Key::A);
  Picture(170, "d_after_end");
  Run(200);
}

}  // namespace
}  // namespace korvanex
