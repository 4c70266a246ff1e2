// Randomised long games in every arrangement (more with KORVANEX_SOAK_RUNS, _SOAK_MINUTES).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "objects/space_object.h"
#include "pc/random.h"
#include "ships/ship.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr double TicksPerMinute = 60 * 18.2065;

int EnvironmentNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : fallback;
}

// The script's own number source, apart from the game's generator so that it does not disturb it.
class ScriptNumbers {
 public:
  explicit ScriptNumbers(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Below(uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ % n);
  }

 private:
  uint64_t state_;
};

constexpr std::array<Key, 22> PlayKeys = {
    Key::Kp4,   Key::Kp6,    Key::Kp8,   Key::Kp5,    Key::Kp0,    Key::Space,
    Key::Space, Key::KpPlus, Key::Enter, Key::Digit1, Key::Digit3, Key::Digit2,
    Key::Tab,   Key::C,      Key::C,     Key::B,      Key::Left,   Key::Right,
    Key::Up,    Key::U,      Key::T,     Key::Escape};

class SoakTest : public HostedTest {
 protected:
  // Random presses, Shift keys held for a while, now and then a pause; from the end tick on Ctrl is
  // held and Esc pressed until the game has returned.
  void ScheduleRandomPlay(ScriptNumbers& numbers, int64_t endTick) {
    for (int64_t tick = 2; tick < endTick; ++tick) {
      if (numbers.Below(3) != 0) continue;
      Key key = PlayKeys[numbers.Below(PlayKeys.size())];
      if (key == Key::Escape && numbers.Below(8) != 0) key = Key::Space;
      if (key == Key::T && numbers.Below(4) != 0) key = Key::Kp8;
      host_.PressAt(tick, key);
      if (numbers.Below(40) == 0) {
        const Key shift = numbers.Below(2) ? Key::LeftShift : Key::RightShift;
        host_.DownAt(tick, shift);
        host_.UpAt(tick + 1 + numbers.Below(60), shift);
      }
    }
    host_.DownAt(endTick, Key::LeftCtrl);
    for (int64_t tick = endTick + 1; tick < endTick + 3000; tick += 7) {
      host_.PressAt(tick, Key::Escape);
    }
  }

  // Bounds that must hold at every moment the game waits.
  void WatchBounds() {
    host_.OnWait([this](int64_t) {
      if (LiveObjectCount() > ObjectPoolCapacity()) ++boundsBroken_;
      for (const ShipRecord& ship : Ships) {
        if (ship.ShotsInFlight < 0 || ship.ShotsInFlight > 7 || ship.Energy > 14) ++boundsBroken_;
      }
      for (int p = 0; p < 2; ++p) {
        if (Game.Lives[p] > MostLives || Game.EggCount[p] > 11) ++boundsBroken_;
      }
      if (Game.CurrentPlayer > 1 || Game.BrakeFactor == 0) ++boundsBroken_;
    });
  }

  int boundsBroken_ = 0;
};

TEST_F(SoakTest, RandomGamesInEveryArrangementAllReturn) {
  const int runs = EnvironmentNumber("KORVANEX_SOAK_RUNS", 8);
  const int minutes = EnvironmentNumber("KORVANEX_SOAK_MINUTES", 5);
  constexpr std::array<int16_t, 8> StartLevels = {0, 9, 14, 20, 30, 7, 12, 42};
  for (int run = 0; run < runs; ++run) {
    TearDown();
    host_ = VirtualHost();
    boundsBroken_ = 0;
    SetUp();
    const uint8_t mode = static_cast<uint8_t>(run % 4);
    const int16_t level = StartLevels[run % StartLevels.size()];
    SCOPED_TRACE("run " + std::to_string(run) + " mode " + std::to_string(mode) + " level " +
                 std::to_string(level));
    Randomize(static_cast<uint32_t>(run * 7919 + 13));
    Stored.GameMode = mode;
    Stored.SoundLevel = static_cast<uint8_t>(run % 3);
    Game.BrakeFactor = static_cast<uint8_t>(1 << (run % 4));
    Game.TitleDemo = false;
    Game.Level = {level, level};
    SetKeyFlags(FlagNumLock | (run % 5 == 4 ? FlagScrollLock : 0));
    // Every third game runs with a pool so small that objects are often missing.
    SetObjectPoolCapacity(run % 3 == 2 ? 10 : DefaultObjectPoolCapacity);
    ScriptNumbers numbers(static_cast<uint64_t>(run) + 1);
    const auto endTick = static_cast<int64_t>(minutes * TicksPerMinute);
    ScheduleRandomPlay(numbers, endTick);
    WatchBounds();
    // A game lost early is followed by the next one, as after the title screen, until the time is
    // up.
    int games = 0;
    while (TicksSinceStart() < endTick && games < 1000) {
      ++games;
      Game.Level = {level, level};
      if (!PlayGameUntil(endTick + 4000)) {
        ADD_FAILURE() << "game " << games << " did not return";
        break;
      }
    }
    EXPECT_EQ(boundsBroken_, 0);
    RecordProperty("games_in_run_" + std::to_string(run), games);
    EXPECT_LE(LiveObjectCount(), ObjectPoolCapacity());
  }
  SetObjectPoolCapacity(DefaultObjectPoolCapacity);
}

}  // namespace
}  // namespace korvanex
