// Records the golden replays of tests/replays: headless games played by a simple bot that aims,
// fires, bombs and types its name, each checked to show what it is meant to cover.
// usage: golden_replays FOLDER [NAME...]
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "objects/space_object.h"
#include "pc/machine.h"
#include "program/program.h"
#include "replay/recording_host.h"
#include "screens/high_scores.h"
#include "ships/ship.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

struct Golden {
  std::string Name;
  uint32_t Seed = 1;
  int Arrangement = 0;         // the stored game mode to pick with S on the title screen
  std::string LevelKey = "0";  // typed on the title screen: "0".."9", ":" 10, ";" 11, "<" 12...
  bool ScrollLock = false;
  int64_t RetireAtTick = 4000;  // from here on the bot stops playing and loses its ships
  int64_t StopTick = 9000;
  bool CallSaucers = false;
  std::set<std::string> Covers;  // what the run must show (see Watch)
};

// What a run showed.
struct Seen {
  std::set<std::string> What;
};

double Normalised(double angle) {
  while (angle > M_PI) angle -= 2 * M_PI;
  while (angle < -M_PI) angle += 2 * M_PI;
  return angle;
}

// The object of player c's list nearest to the ship; `near` counts those within 85 pixels.
const SpaceObject* Nearest(const ShipRecord& ship, int c, int* near = nullptr) {
  const SpaceObject* nearest = nullptr;
  double best = 1e18;
  for (const SpaceObject* o = ObjectHead[c]; o != nullptr; o = o->Next) {
    const double dx = static_cast<double>(o->X) - ship.X;
    const double dy = static_cast<double>(o->Y) - ship.Y;
    const double d = dx * dx + dy * dy;
    if (near && d < 85.0 * 85.0) ++*near;
    if (d < best) {
      best = d;
      nearest = o;
    }
  }
  return nearest;
}

// How far the ship must turn to point at the object, in radians from -pi to pi.
double TurnTo(const ShipRecord& ship, const SpaceObject& o) {
  const double dx = static_cast<double>(o.X) - ship.X;
  const double dy = static_cast<double>(o.Y) - ship.Y;
  return Normalised(std::atan2(dx, -dy) - static_cast<double>(ship.Heading));
}

class Bot {
 public:
  Bot(VirtualHost& host, const Golden& golden) : host_(host), golden_(golden) {}

  void Act(int64_t tick) {
    if (tick == lastTick_) return;
    lastTick_ = tick;
    Watch();
    if (tick < 20) return;
    if (tick == 20) return Press(Key::Space);  // ends the intro
    if (phase_ == Phase::Title) return OnTitle(tick);
    if (phase_ == Phase::Playing) return Play(tick);
    if (phase_ == Phase::Done && tick >= doneTick_ + 40 && !quit_) {
      quit_ = true;
      Press(Key::Escape);  // leaves the program from the title screen
    }
  }

  const Seen& Saw() const { return seen_; }

 private:
  enum class Phase { Title, Playing, Done };

  void Press(Key key) { host_.PressAt(host_.CurrentTick(), key); }

  void OnTitle(int64_t tick) {
    if (tick < 45 || tick % 4 != 0) return;
    if (golden_.ScrollLock && !(KeyFlags() & FlagScrollLock)) {
      host_.ToggleAt(tick, Key::ScrollLock);
      return;
    }
    if (Stored.GameMode != golden_.Arrangement) return Press(Key::S);
    host_.TypeAt(tick, golden_.LevelKey);
    phase_ = Phase::Playing;
  }

  void Play(int64_t tick) {
    const int c = Game.CurrentPlayer;
    if (NewEntryPlace != 0 && !typed_) {
      typed_ = true;
      host_.TypeAt(tick + 5, golden_.Name.substr(0, 10));
      host_.PressAt(tick + 10, Key::Enter);
      return;
    }
    if (Game.GameOver) {
      if (!gameOverSeen_) {
        gameOverSeen_ = true;
        gameOverTick_ = tick;
      }
      // The name entry comes on the way back to the title screen; without one the game is done.
      if ((typed_ && NewEntryPlace == 0) || tick > gameOverTick_ + 200) {
        phase_ = Phase::Done;
        doneTick_ = tick;
      }
      return;
    }
    if (!Game.TurnRunning) {
      // The bonus screen and the turn's player message wait for a key.
      if (tick % 25 == 0) Press(Key::F1);
      return;
    }
    if (tick >= golden_.RetireAtTick) return Retire(tick);
    if (golden_.CallSaucers && Game.Level[c] >= 4 && tick % 300 == 0) Press(Key::U);
    const ShipRecord& ship = Ships[c];
    if (ship.Energy <= 0) {
      if (tick % 30 == 0 && GameMode() >= 2) Press(Key::Enter);
      return;
    }
    int near = 0;
    const SpaceObject* target = Nearest(ship, c, &near);
    if (near >= 3 && Game.BombReady[c] && Game.Level[c] >= 2) {
      Press(Key::KpPlus);
      bombPressed_ = true;
      return;
    }
    if (!target) return;
    const double diff = TurnTo(ship, *target);
    if (diff > TurnStep / 2) {
      Press(Key::Kp6);
    } else if (diff < -TurnStep / 2) {
      Press(Key::Kp4);
    }
    if (std::fabs(diff) < 0.6 && tick % 2 == 0) Press(Key::Space);
  }

  // Flies every ship into the nearest object, so the game is lost to its last ship.
  void Retire(int64_t tick) {
    if (tick % 2 != 0) return;
    const int ships = GameMode() >= 2 ? 2 : 1;
    for (int s = 0; s < ships; ++s) {
      const int index = ships == 2 ? s : Game.CurrentPlayer;
      const ShipRecord& ship = Ships[index];
      if (ship.Energy <= 0) continue;
      const SpaceObject* target = Nearest(ship, Game.CurrentPlayer);
      if (!target) continue;
      const double diff = TurnTo(ship, *target);
      const bool first = index == 0;
      if (diff > TurnStep / 2) {
        Press(first ? Key::Kp6 : Key::Kp3);
      } else if (diff < -TurnStep / 2) {
        Press(first ? Key::Kp4 : Key::Kp1);
      } else if (tick % 8 == 0) {
        Press(first ? Key::Kp8 : Key::Kp2);
      }
    }
  }

  void Watch() {
    const int c = Game.CurrentPlayer;
    if (phase_ != Phase::Playing) return;
    if (Game.TurnRunning && Game.GravityOn[c]) seen_.What.insert("gravity");
    if (Game.TurnRunning && Game.RisikoLevel[c]) seen_.What.insert("risiko");
    for (const SpaceObject* o = ObjectHead[c]; o != nullptr; o = o->Next) {
      if (o->Size == 8 && o->State > 0) seen_.What.insert("saucer");
      if (o->State == -999) seen_.What.insert("egg");
      if (o->Size % 5 == 0) seen_.What.insert("pulsating");
    }
    if (Game.HasClearedLevel[0] || Game.HasClearedLevel[1]) seen_.What.insert("bonus");
    if (bombPressed_ && !Game.BombReady[c]) seen_.What.insert("bomb");
    if (typed_) seen_.What.insert("entry");
    if (Game.GameOver && Game.Lives[0] <= 0 && (GameMode() == 0 || Game.Lives[1] <= 0)) {
      seen_.What.insert("lost");
    }
  }

  VirtualHost& host_;
  const Golden& golden_;
  Seen seen_;
  Phase phase_ = Phase::Title;
  int64_t lastTick_ = -1;
  bool typed_ = false;
  bool gameOverSeen_ = false;
  int64_t gameOverTick_ = 0;
  int64_t doneTick_ = 0;
  bool quit_ = false;
  bool bombPressed_ = false;
};

std::vector<Golden> Goldens() {
  return {
      {"one-player", 11, 0, "1", false, 3000, 12000, false, {"bonus", "lost"}},
      {"two-in-turn", 12, 1, "1", false, 2500, 14000, false, {"bonus", "lost"}},
      {"both-at-once", 13, 2, "2", false, 2500, 12000, false, {"lost"}},
      {"duel", 14, 3, "3", false, 2000, 12000, false, {"lost"}},
      {"risiko", 15, 2, "2", false, 3500, 12000, false, {"bonus", "risiko"}},
      {"gravity", 16, 0, "7", false, 2500, 9000, false, {"gravity"}},
      {"scroll-lock-gravity", 17, 0, "1", true, 2500, 9000, false, {"gravity"}},
      {"saucers", 18, 0, "5", false, 3000, 9000, true, {"saucer", "entry"}},
      {"eggs", 19, 0, "4", false, 5000, 12000, false, {"egg", "bomb"}},
      {"pulsating", 20, 0, ">", false, 4000, 12000, false, {"pulsating"}},
      {"trickle", 21, 0, "5", false, 6000, 14000, false, {"risiko", "bonus"}},
      {"name-entry", 22, 0, "5", false, 3500, 12000, false, {"entry", "bonus"}},
  };
}

// Records one golden replay; false when the run did not show all it is meant to cover.
bool RecordOnce(const Golden& golden, const std::filesystem::path& folder) {
  ResetAllState();
  VirtualHost::Options options;
  options.Seed = golden.Seed;
  VirtualHost host(options);
  host.StopAtTick(golden.StopTick);
  SetStoreFilePath({});
  Bot bot(host, golden);
  host.OnWait([&bot](int64_t tick) { bot.Act(tick); });
  RecordingHost recorder(host, {StoreSnapshot{}, true});
  try {
    RunProgram(recorder);
  } catch (const HeadlessStop&) {
  }
  ReplayHeader header;
  const std::vector<uint8_t> file = recorder.ReplaySoFar(&header);
  ResetAllState();
  std::string seen;
  for (const std::string& what : bot.Saw().What) seen += " " + what;
  std::string missing;
  for (const std::string& what : golden.Covers) {
    if (!bot.Saw().What.count(what)) missing += " " + what;
  }
  std::printf("%-20s seed %5u %6zu bytes, tick %lld, points %d %d, level %d %d, saw:%s%s%s\n",
              golden.Name.c_str(), golden.Seed, file.size(),
              static_cast<long long>(host.CurrentTick()), header.Points[0], header.Points[1],
              header.Levels[0], header.Levels[1], seen.c_str(),
              missing.empty() ? "" : "; MISSING:", missing.c_str());
  std::ofstream out(folder / (golden.Name + ".kxr"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return missing.empty() && static_cast<bool>(out);
}

// The bot's luck depends on the seed: a run that misses something is tried again with the next
// seeds, the same ones every time, so a re-recording finds the same games.
bool Record(Golden golden, const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < 12; ++attempt, golden.Seed += 100) {
    if (RecordOnce(golden, folder)) return true;
  }
  return false;
}

}  // namespace
}  // namespace korvanex

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: golden_replays FOLDER [NAME...]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const std::set<std::string> only(argv + 2, argv + argc);
  bool ok = true;
  for (const auto& golden : korvanex::Goldens()) {
    if (!only.empty() && !only.count(golden.Name)) continue;
    ok = korvanex::Record(golden, folder) && ok;
  }
  return ok ? 0 : 1;
}
