// The PC keyboard's own repeat: its timing, which key repeats, the rate's text, held keys headless.
#include "input/key_repeat.h"

#include <gtest/gtest.h>

#include <vector>

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/level_setup.h"
#include "gameplay_test_support.h"
#include "objects/space_object.h"
#include "ships/ship.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

std::vector<uint8_t> Drain(KeyboardModel& model) {
  std::vector<uint8_t> bytes;
  while (model.HasByte()) bytes.push_back(model.ReadByte());
  return bytes;
}

class KeyRepeatTest : public ::testing::Test {
 protected:
  // A fresh press at `atMicros`, as a front end makes it.
  void Press(Key key, int64_t atMicros, std::optional<uint8_t> typed = std::nullopt) {
    repeat.DeliverDue(model, atMicros);
    model.KeyDown(key, typed);
    repeat.Pressed(key, typed);
  }
  void Release(Key key, int64_t atMicros) {
    repeat.DeliverDue(model, atMicros);
    model.KeyUp(key);
    repeat.Released(key);
  }
  // The bytes the model holds after the repeats due by `atMicros`.
  std::vector<uint8_t> BytesBy(int64_t atMicros) {
    repeat.DeliverDue(model, atMicros);
    return Drain(model);
  }

  KeyboardModel model;
  KeyRepeat repeat;
};

TEST_F(KeyRepeatTest, FirstRepeatAfterHalfASecondThenTenPointNineASecond) {
  struct Case {
    int64_t ElapsedMicros;
    size_t Repeats;
  };
  // Repeat n comes at 500 000 + floor(n * 1e8 / 1090) us: 591 743, 683 486, ... 958 715, 1 050 458.
  const Case cases[] = {{0, 0},      {499999, 0}, {500000, 1},  {591742, 1},  {591743, 2},
                        {958714, 5}, {958715, 6}, {1000000, 6}, {1050458, 7}, {1509174, 12}};
  for (const Case& c : cases) {
    KeyboardModel fresh;
    fresh.SetFlags(FlagNumLock);
    KeyRepeat counter;
    counter.DeliverDue(fresh, 1000);
    fresh.KeyDown(Key::Kp6);
    counter.Pressed(Key::Kp6, std::nullopt);
    size_t repeats = 0;
    // Read as the program would, so that the buffer never fills.
    for (int64_t t = 1000; t <= 1000 + c.ElapsedMicros; t += 997) {
      counter.DeliverDue(fresh, t);
      repeats += Drain(fresh).size();
    }
    counter.DeliverDue(fresh, 1000 + c.ElapsedMicros);
    repeats += Drain(fresh).size();
    EXPECT_EQ(repeats - 1, c.Repeats) << c.ElapsedMicros;
  }
}

TEST_F(KeyRepeatTest, TheNextRepeatIsAnnouncedForTheHostsWait) {
  EXPECT_EQ(repeat.NextRepeatMicros(), KeyRepeat::Never);
  Press(Key::A, 2000);
  EXPECT_EQ(repeat.NextRepeatMicros(), 502000);
  BytesBy(502000);
  EXPECT_EQ(repeat.NextRepeatMicros(), 593743);
  repeat.SetRate({250, 3000});
  EXPECT_EQ(repeat.NextRepeatMicros(), 2000 + 250000 + 33333);
  repeat.SetRate({500, 0});
  EXPECT_EQ(repeat.NextRepeatMicros(), KeyRepeat::Never);
}

TEST_F(KeyRepeatTest, OnlyTheMostRecentlyPressedKeyRepeatsUntilItIsLetGo) {
  model.SetFlags(FlagNumLock);
  Press(Key::Kp6, 0);
  EXPECT_EQ(BytesBy(600000), (std::vector<uint8_t>{'6', '6', '6'}));
  Press(Key::Kp8, 600000);  // takes the repeat over; 6 stays held but silent
  EXPECT_EQ(BytesBy(1100000), (std::vector<uint8_t>{'8', '8'}));
  Release(Key::Kp8, 1100000);
  EXPECT_EQ(BytesBy(3000000), std::vector<uint8_t>{});  // the 6 held before does not come back
  EXPECT_TRUE(model.IsHeld(Key::Kp6));
}

TEST_F(KeyRepeatTest, LettingGoOfAnotherKeyLeavesTheRepeatAlone) {
  Press(Key::LeftShift, 0);
  Press(Key::Kp4, 0);
  Release(Key::LeftShift, 100000);
  model.SetFlags(FlagNumLock);
  EXPECT_EQ(BytesBy(500000), (std::vector<uint8_t>{0, 75, '4'}));
}

TEST_F(KeyRepeatTest, ShiftCtrlAltAndTheLocksNeverRepeatAndStopTheHeldKey) {
  for (const Key modifier :
       {Key::LeftShift, Key::RightShift, Key::LeftCtrl, Key::RightCtrl, Key::LeftAlt, Key::RightAlt,
        Key::CapsLock, Key::NumLock, Key::ScrollLock}) {
    KeyboardModel fresh;
    KeyRepeat counter;
    counter.DeliverDue(fresh, 0);
    fresh.KeyDown(Key::Space);
    counter.Pressed(Key::Space, std::nullopt);
    counter.DeliverDue(fresh, 100000);
    fresh.KeyDown(modifier);
    counter.Pressed(modifier, std::nullopt);
    const uint8_t flags = fresh.Flags();
    counter.DeliverDue(fresh, 5000000);
    EXPECT_EQ(Drain(fresh), std::vector<uint8_t>{' '}) << static_cast<int>(modifier);
    EXPECT_EQ(fresh.Flags(), flags) << "a lock toggled again: " << static_cast<int>(modifier);
    EXPECT_EQ(counter.NextRepeatMicros(), KeyRepeat::Never);
  }
}

TEST_F(KeyRepeatTest, RepeatsTypeWhatThePressTyped) {
  Press(Key::Semicolon, 0, 0x94);  // a German layout's "ö"
  EXPECT_EQ(BytesBy(600000), (std::vector<uint8_t>{0x94, 0x94, 0x94}));
  Release(Key::Semicolon, 600000);
  repeat.DeliverDue(model, 700000);
  model.KeyDown(Key::Q);
  model.TypeCharacter('@');  // AltGr with Q
  repeat.PressedTyping(Key::Q, '@');
  EXPECT_EQ(BytesBy(1200000), (std::vector<uint8_t>{'q', '@', '@'}));
}

TEST_F(KeyRepeatTest, AfterAStallOnlyABuffersWorthComesAndTheRhythmGoesOn) {
  Press(Key::X, 0);
  repeat.DeliverDue(model, 60000000);
  EXPECT_EQ(model.BufferedEntries(), KeyboardModel::BufferCapacity);
  EXPECT_GT(repeat.NextRepeatMicros(), 60000000);
  EXPECT_LE(repeat.NextRepeatMicros(), 60000000 + 91744);
}

TEST(KeyRepeatRateText, ParsesAndWritesTheConfigForm) {
  struct Case {
    const char* Text;
    std::optional<KeyRepeatRate> Rate;
  };
  const Case cases[] = {
      {"500,10.9", KeyRepeatRate{500, 1090}},
      {"250, 30", KeyRepeatRate{250, 3000}},
      {" 1000 ,2.05 ", KeyRepeatRate{1000, 205}},
      {"0,0", KeyRepeatRate{0, 0}},
      {"500", std::nullopt},
      {"500,", std::nullopt},
      {",10", std::nullopt},
      {"a,b", std::nullopt},
      {"500,10.999", std::nullopt},
      {"500,10.", std::nullopt},
      {"-1,10", std::nullopt},
      {"500,-2", std::nullopt},
      {"500,100.01", std::nullopt},
      {"10001,10", std::nullopt},
      {"500,1e1", std::nullopt},
      {"500,10,3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseKeyRepeatRate(c.Text), c.Rate) << c.Text;
  for (const KeyRepeatRate rate : {KeyRepeatRate{500, 1090}, KeyRepeatRate{250, 3000},
                                   KeyRepeatRate{1000, 205}, KeyRepeatRate{0, 0}}) {
    EXPECT_EQ(ParseKeyRepeatRate(KeyRepeatRateText(rate)), rate) << KeyRepeatRateText(rate);
  }
  EXPECT_EQ(KeyRepeatRateText({}), "500,10.9");
}

// The headless runner's `down KEY`: a held key repeats on the virtual clock, exactly.
TEST(HeadlessKeyRepeat, AHeldKeyRepeatsByTheTickCounts) {
  struct Case {
    int64_t HeldTicks;
    size_t Presses;  // the press and its repeats
  };
  // A tick is 54 925.4 us: the first repeat (500 ms) comes in the 10th tick held, the next ones
  // every 1.67 ticks; `up` at a tick's start ends the hold there.
  const Case cases[] = {{1, 1},  {9, 1},  {10, 2}, {11, 3}, {12, 3},
                        {13, 4}, {18, 7}, {19, 7}, {20, 8}, {37, 18}};
  for (const Case& c : cases) {
    VirtualHost host;
    AttachHost(host);
    SetKeyFlags(FlagNumLock);
    host.DownAt(20, Key::Kp6);
    host.UpAt(20 + c.HeldTicks, Key::Kp6);
    size_t presses = 0;
    while (host.CurrentTick() < 100) {
      host.WaitUntil(host.TickStartMicros(100), true);
      while (KeyPressed()) presses += ReadKey() == '6' ? 1 : 0;
    }
    EXPECT_EQ(presses, c.Presses) << "held for " << c.HeldTicks << " ticks";
    DetachHost();
  }
}

TEST(HeadlessKeyRepeat, APressStaysOnePressAndStopsTheHeldKey) {
  VirtualHost host;
  AttachHost(host);
  SetKeyFlags(FlagNumLock);
  host.DownAt(10, Key::Kp6);
  for (int64_t tick = 12; tick < 60; tick += 3) host.PressAt(tick, Key::Kp4);
  host.UpAt(80, Key::Kp6);
  std::vector<uint8_t> bytes;
  while (host.CurrentTick() < 100) {
    host.WaitUntil(host.TickStartMicros(100), true);
    while (KeyPressed()) bytes.push_back(ReadKey());
  }
  std::vector<uint8_t> expected(17, '4');
  expected.front() = '6';
  EXPECT_EQ(bytes, expected);
  DetachHost();
}

// A turn of play: keypad 6 held for 37 ticks turns the ship 18 steps, frame by frame as the
// repeats come, whatever the desktop's settings.
class HeldKeyInPlay : public HostedTest {};

TEST_F(HeldKeyInPlay, HoldingATurnKeyTurnsAtTheKeyboardsRate) {
  Game.TitleDemo = false;
  SetKeyFlags(FlagNumLock);
  Stored.GameMode = 0;
  ResetGame();
  Game.Level = {0, 0};
  SetUpLevel(0);
  ParkShip(0);
  ParkShip(1);
  PlaceShip(0);
  for (SpaceObject* o = ObjectHead[0]; o; o = o->Next) {
    o->X = 30;
    o->Y = 30;
    o->VX = o->VY = 0;
  }
  Game.TurnRunning = true;
  const int64_t start = host_.CurrentTick() + 2;
  host_.DownAt(start, Key::Kp6);
  host_.UpAt(start + 37, Key::Kp6);
  const Real heading = Ships[0].Heading;
  std::vector<int> turnsByTick;
  while (host_.CurrentTick() < start + 45) {
    RunFrame();
    turnsByTick.push_back(static_cast<int>(std::lround((Ships[0].Heading - heading) / TurnStep)));
  }
  EXPECT_EQ(turnsByTick.back(), 18);
  // Ten frames of one step (the press), then the repeats: never two in one frame at this rate.
  for (size_t i = 1; i < turnsByTick.size(); ++i) {
    EXPECT_LE(turnsByTick[i] - turnsByTick[i - 1], 1) << i;
  }
}

}  // namespace
}  // namespace korvanex
