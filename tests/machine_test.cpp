// Tests of the machine layer over a small fake host: clock, waits, keys, speaker and exit lines.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace korvanex {
namespace {

// Times in these tests are whole microseconds, the unit of the host's clock.
constexpr int64_t Second = 1000000;
constexpr int64_t Hour = 3600 * Second;

// A host with a hand-driven clock: waits jump to their end or to the next scheduled key press.
class FakeHost : public Host {
 public:
  // What the machine asked for in one WaitUntil call, so that tests can check each sleep and not
  // just the final time.
  struct Wait {
    int64_t Until;
    bool WakeOnInput;
  };

  // The clock itself starts at 0; this argument says what time of day that moment is. Tests also
  // pass negative values and values far beyond one day.
  explicit FakeHost(int64_t startTimeOfDay = 0) : startTimeOfDay_(startTimeOfDay) {}

  // Presses are delivered from the front of the list without sorting, so calls must come in time
  // order.
  void PressAt(int64_t micros, Key key) { presses_.emplace_back(micros, key); }

  int64_t NowMicros() override { return now_; }
  int64_t StartTimeOfDayMicros() override { return startTimeOfDay_; }
  CalendarDate Today() override { return {2026, 12, 21}; }
  // A press due by the deadline moves the clock to its own time first. If the caller wakes on
  // input the wait ends there, otherwise it runs on to the deadline. With a press at 10000 and a
  // deadline of 30000, the clock stops at 10000 or at 30000. One call delivers at most one press.
  void WaitUntil(int64_t until, bool wakeOnInput) override {
    waits.push_back({until, wakeOnInput});
    if (!presses_.empty() && presses_.front().first <= until) {
      // The maximum keeps the clock from running backwards when the press was already overdue.
      now_ = std::max(now_, presses_.front().first);
      Deliver();
      if (wakeOnInput) return;
    }
    now_ = std::max(now_, until);
  }
  // Each poll costs one millisecond, so a loop that just polls still moves time on and reaches the
  // next press.
  void IdlePoll() override {
    ++idlePolls;
    now_ += 1000;
    if (!presses_.empty() && presses_.front().first <= now_) Deliver();
  }
  // Tones and clicks share one log, which lets a test check their order relative to each other.
  void SpeakerTone(int hz) override { speaker.push_back("tone " + std::to_string(hz)); }
  void SpeakerClicks(int count) override { speaker.push_back("clicks " + std::to_string(count)); }
  bool GraphicsAvailable() override { return true; }
  uint32_t ClockSeed() override { return 1; }
  // Stores a copy, because the text behind a string_view may be gone after the call.
  void ExitMessage(std::string_view line) override { exitMessages.emplace_back(line); }

  // Sets the clock without delivering presses that have come due; the next wait or poll does that.
  void SetNow(int64_t micros) { now_ = micros; }

  std::vector<Wait> waits;
  int idlePolls = 0;
  std::vector<std::string> speaker;
  std::vector<std::string> exitMessages;

 private:
  // Needs at least one scheduled press. The key goes down and up at the same instant, so it is not
  // held afterwards, and it is erased last because both calls still read it.
  void Deliver() {
    Keyboard().KeyDown(presses_.front().second);
    Keyboard().KeyUp(presses_.front().second);
    presses_.erase(presses_.begin());
  }

  int64_t startTimeOfDay_;
  int64_t now_ = 0;
  std::vector<std::pair<int64_t, Key>> presses_;
};

class Machine : public testing::Test {
 protected:
  void Use(FakeHost& host) { AttachHost(host); }
  // The hosts are locals of the test bodies and already destroyed here. Detaching keeps the next
  // test from starting with a dead one attached.
  void TearDown() override { DetachHost(); }
};

// The counter is the time of day times about 18.2065 ticks per second, rounded down, and wraps at
// 1573040. Two hours after 23:00 is 90000 seconds or 1638586 ticks, which leaves 65546 after the
// wrap.
TEST_F(Machine, TickCounterRunsAtTheBiosRateFromTheTimeOfDay) {
  struct Case {
    int64_t StartTimeOfDay;
    int64_t Now;
    uint32_t Ticks;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, Second, 18},
      {0, 10 * Second, 182},
      {12 * Hour, 0, 786521},
      {0, 12 * Hour, 786521},
      // Past midnight the counter starts again from 0.
      {23 * Hour + 3599 * Second + 900000, 0, 0},
      {23 * Hour + 3599 * Second + 900000, Second, 19},
      {23 * Hour, 2 * Hour, 65546},
  };
  for (const Case& c : cases) {
    FakeHost host(c.StartTimeOfDay);
    Use(host);
    host.SetNow(c.Now);
    EXPECT_EQ(TickCount(), c.Ticks) << "start " << c.StartTimeOfDay << " now " << c.Now;
  }
}

// The start lies about 0.85 into a tick, so the 18.2 ticks of the first second cross 19
// boundaries. This count runs on across midnight, while TickCount stays below one day's ticks.
TEST_F(Machine, TicksSinceStartDoNotWrap) {
  FakeHost host(23 * Hour + 3599 * Second + 900000);
  Use(host);
  EXPECT_EQ(TicksSinceStart(), 0);
  host.SetNow(Second);
  EXPECT_EQ(TicksSinceStart(), 19);
  host.SetNow(48 * Hour);
  EXPECT_EQ(TicksSinceStart(), 3146086);
  EXPECT_LT(TickCount(), TicksPerDay);
}

// The clock works in 64 bits for times and ticks within about 50 days of midnight and in 128 bits
// beyond: the starts from 2^42 microseconds on and tick 2^27 - 5 (7371962277782) and twice that
// (where 64 bits would overflow) lie on both sides of those limits.
constexpr int64_t NarrowMicros = int64_t{1} << 42;
// Some starts lie just short of a limit, so that a few seconds on the clock carry them across it.
// The negative ones check that rounding goes down and not towards zero.
constexpr int64_t StartsAtTheNarrowLimits[] = {
    NarrowMicros - 3 * Second, -NarrowMicros - Second, 7371962277782,
    2 * 7371962277782,         NarrowMicros * 64,      -NarrowMicros * 64};

// TickStartMicros must be the exact inverse of TicksSinceStart: at its result the count has just
// reached the tick, and one microsecond earlier it has not.
TEST_F(Machine, TickStartIsTheFirstMicrosecondOfThatTick) {
  std::vector<int64_t> starts = {0, 12 * Hour, 23 * Hour + 3599 * Second + 999999};
  starts.insert(starts.end(), std::begin(StartsAtTheNarrowLimits),
                std::end(StartsAtTheNarrowLimits));
  for (const int64_t start : starts) {
    FakeHost host(start);
    Use(host);
    EXPECT_EQ(TickStartMicros(0), 0);
    // The last value is more ticks than a day has, so it lies beyond a midnight for every start.
    for (const int64_t tick : {1, 2, 4, 5, 6, 17, 18, 100, 1000, 2000000}) {
      const int64_t begin = TickStartMicros(tick);
      host.SetNow(begin);
      EXPECT_EQ(TicksSinceStart(), tick) << "start " << start;
      host.SetNow(begin - 1);
      EXPECT_EQ(TicksSinceStart(), tick - 1) << "start " << start;
    }
  }
  FakeHost noon(12 * Hour);
  Use(noon);
  // Noon falls about a third into a tick, so the first new tick comes after 36367 microseconds and
  // not after a full 54925.
  EXPECT_EQ(TickStartMicros(1), 36367);
  EXPECT_EQ(TickStartMicros(18), 970099);
}

// Compares the clock with a plain reference formula that uses 128 bits throughout, so a slip in
// the choice between narrow and wide arithmetic shows up as a difference.
TEST_F(Machine, TicksFollowTheBiosRateOnBothSidesOfTheNarrowLimits) {
  __extension__ typedef __int128 Wide;
  const auto tickAt = [](int64_t micros) {
    const Wide scaled = Wide{micros} * TickRateNumerator;
    const Wide divisor = Wide{TickRateDenominator} * Second;
    Wide tick = scaled / divisor;
    // C++ division rounds towards zero. For a negative time with a remainder the quotient is one
    // too high: -1 / 10 gives 0, but the tick is -1.
    if (scaled % divisor < 0) --tick;
    return static_cast<int64_t>(tick);
  };
  for (const int64_t start : StartsAtTheNarrowLimits) {
    FakeHost host(start);
    Use(host);
    for (const int64_t now : {int64_t{0}, int64_t{1}, Second, 3 * Second, 7 * Second + 1}) {
      host.SetNow(now);
      EXPECT_EQ(TicksSinceStart(), tickAt(start + now) - tickAt(start))
          << "start " << start << " now " << now;
      // The remainder keeps the sign of the tick, so tick -5 has to become TicksPerDay - 5.
      const int64_t wrapped = tickAt(start + now) % TicksPerDay;
      EXPECT_EQ(TickCount(), wrapped < 0 ? wrapped + TicksPerDay : wrapped)
          << "start " << start << " now " << now;
    }
  }
}

// The key arrives at 10 ms, in the middle of the delay. It must neither shorten the sleep nor get
// lost.
TEST_F(Machine, DelayAdvancesTimeExactlyAndIgnoresKeys) {
  FakeHost host(12 * Hour);
  Use(host);
  host.PressAt(10000, Key::A);
  Delay(30);
  EXPECT_EQ(host.NowMicros(), 30000);
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_FALSE(host.waits[0].WakeOnInput);
  EXPECT_TRUE(KeyPressed());
  Delay(0);
  EXPECT_EQ(host.NowMicros(), 30000);
}

// Starting in the middle of a tick makes the first sleep shorter than a tick, because ticks are
// counted by their boundaries and not by elapsed time.
TEST_F(Machine, WaitTicksSleepsTickByTickUntilTheCountHasAdvanced) {
  FakeHost host(12 * Hour);
  Use(host);
  host.SetNow(500000);
  const int64_t begin = TicksSinceStart();
  WaitTicks(3, [] { return false; });
  EXPECT_EQ(TicksSinceStart(), begin + 3);
  EXPECT_EQ(host.NowMicros(), TickStartMicros(begin + 3));
  ASSERT_EQ(host.waits.size(), 3u);
  for (size_t i = 0; i < host.waits.size(); ++i) {
    EXPECT_EQ(host.waits[i].Until, TickStartMicros(begin + 1 + static_cast<int64_t>(i)));
    // Each sleep can be cut short by input, which gives the caller's condition a chance before the
    // next tick.
    EXPECT_TRUE(host.waits[i].WakeOnInput);
  }
}

TEST_F(Machine, WaitTicksEndsEarlyWhenAskedAndNotForZeroTicks) {
  FakeHost host;
  Use(host);
  // The press lies just after the start of tick 5. The condition asked there polls the host, which
  // moves the clock 1 ms on and brings the key in, still within that tick.
  host.PressAt(TickStartMicros(5) + 100, Key::Space);
  WaitTicks(20, [] { return KeyPressed(); });
  EXPECT_EQ(TicksSinceStart(), 5);
  EXPECT_TRUE(KeyPressed()) << "the key is left waiting";

  int asked = 0;
  WaitTicks(0, [&asked] { return ++asked > 0; });
  EXPECT_EQ(TicksSinceStart(), 5);
  WaitTicks(2, [&asked] { return ++asked > 100; });
  EXPECT_EQ(TicksSinceStart(), 7);
  // Two sleeps account for both questions, so the wait for zero ticks returned without asking.
  EXPECT_EQ(asked, 2) << "asked before each sleep";
}

// Deadlines are counter values, and one that is reached or past returns without a sleep.
TEST_F(Machine, WaitForTickSleepsUntilTheDeadlineOrJustAfterMidnight) {
  FakeHost host(12 * Hour);
  Use(host);
  const uint32_t now = TickCount();
  WaitForTick(now);
  WaitForTick(now - 5);
  EXPECT_TRUE(host.waits.empty());
  WaitForTick(now + 4);
  EXPECT_EQ(TickCount(), now + 4);
  EXPECT_EQ(host.waits.size(), 4u);

  // With the counter at 100 or below every frame wait ends at once.
  FakeHost midnight(Second * 5);
  Use(midnight);
  ASSERT_LE(TickCount(), 100u);
  WaitForTick(TickCount() + 10);
  EXPECT_TRUE(midnight.waits.empty());
  // A deadline just before midnight ends when the counter wraps.
  FakeHost late(23 * Hour + 3599 * Second);
  // One second before midnight the counter is 16 ticks short of its wrap. It can't reach this
  // deadline, so the fall back to 0 has to end the wait.
  Use(late);
  WaitForTick(TicksPerDay + 1);
  EXPECT_EQ(TickCount(), 0u);
}

// The first poll moves the clock to 1000 and the second to 2000, past the press at 1500. The third
// call finds the key waiting and leaves the host alone.
TEST_F(Machine, KeyPressedPollsTheHostOnlyWhenNoKeyWaits) {
  FakeHost host;
  Use(host);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(host.idlePolls, 1);
  host.PressAt(1500, Key::B);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(host.idlePolls, 2);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(host.idlePolls, 2);
}

// The first read sleeps until the press and returns the 0 of the arrow key; the second returns its
// scan code with no need to wait.
TEST_F(Machine, ReadKeySleepsUntilAKeyArrives) {
  FakeHost host;
  Use(host);
  host.PressAt(int64_t{2500} * 1000, Key::Right);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(host.NowMicros(), 2500000);
  EXPECT_EQ(ReadKey(), 77);
  ASSERT_FALSE(host.waits.empty());
  for (const auto& wait : host.waits) EXPECT_TRUE(wait.WakeOnInput);
}

// Reading the 0 of F1 leaves its 59 pending in front of two more keys. Left behind, that 59 would
// pass for a ';' later.
TEST_F(Machine, DiscardKeysDropsEverythingWaitingIncludingAScanCode) {
  FakeHost host;
  Use(host);
  Keyboard().KeyDown(Key::F1);
  Keyboard().KeyDown(Key::A);
  Keyboard().KeyDown(Key::Up);
  EXPECT_EQ(ReadKey(), 0);
  DiscardKeys();
  EXPECT_FALSE(Keyboard().HasByte());
  EXPECT_EQ(host.idlePolls, 0);
}

TEST_F(Machine, FlagByteIsTheKeyboardModels) {
  FakeHost host;
  Use(host);
  Keyboard().KeyDown(Key::LeftShift);
  EXPECT_EQ(KeyFlags(), FlagLeftShift);
  SetKeyFlags(FlagNumLock);
  EXPECT_EQ(Keyboard().Flags(), FlagNumLock);
}

// A repeated frequency is not passed on, and 18 is ignored outright, leaving 440 in place. Clicks
// end a running tone first, hence "tone 0" before "clicks 3", while the second run of clicks finds
// silence and adds no such line.
TEST_F(Machine, SpeakerTellsTheHostOnlyOfChanges) {
  FakeHost host;
  Use(host);
  NoSound();
  Sound(440);
  Sound(440);
  Sound(18);  // too low: the tone goes on
  EXPECT_EQ(SpeakerFrequency(), 440);
  Sound(19);
  SpeakerClicks(3);
  SpeakerClicks(2);
  Sound(1000);
  NoSound();
  NoSound();
  EXPECT_EQ(SpeakerFrequency(), 0);
  EXPECT_EQ(host.speaker, (std::vector<std::string>{"tone 440", "tone 19", "tone 0", "clicks 3",
                                                    "clicks 2", "tone 1000", "tone 0"}));
}

// Keyboard, speaker and text screen belong to the machine and not to the host, so attaching has to
// reset them. The new host hears nothing of the tone that played under the old one.
TEST_F(Machine, AttachHostStartsFromPowerOn) {
  FakeHost first;
  Use(first);
  Keyboard().KeyDown(Key::CapsLock);
  Keyboard().KeyDown(Key::A);
  Sound(500);
  TextColor(4);
  WriteText("x");
  FakeHost second;
  Use(second);
  EXPECT_EQ(KeyFlags(), 0);
  EXPECT_FALSE(Keyboard().HasByte());
  EXPECT_EQ(SpeakerFrequency(), 0);
  EXPECT_EQ(Text().Cell(1, 1).Character, ' ');
  EXPECT_EQ(Text().Attribute(), 7);
  EXPECT_TRUE(second.speaker.empty());
}

TEST_F(Machine, TextOperationsReachTheTextScreenAndExitLinesTheHost) {
  FakeHost host;
  Use(host);
  ClrScr();
  HideCursor();
  EXPECT_FALSE(Text().CursorVisible());
  GotoXY(3, 4);
  TextColor(14);
  WriteText("ab");
  EXPECT_EQ(Text().Cell(4, 4).Character, 'b');
  EXPECT_EQ(Text().Cell(4, 4).Attribute, 14);
  WriteLine("c");
  EXPECT_EQ(Text().CursorRow(), 5);
  ShowCursor();
  EXPECT_TRUE(Text().CursorVisible());
  // The screen keeps the code page byte while the host gets the same text as UTF-8. Eleven
  // characters come before the umlaut, which puts it in column 12.
  WriteExitLine("Datei zerst\x94rt!");
  EXPECT_EQ(host.exitMessages, std::vector<std::string>{"Datei zerst\u00f6rt!"});
  EXPECT_EQ(Text().Cell(12, 5).Character, 0x94);
  EXPECT_EQ(Text().CursorRow(), 6);
  const CalendarDate today = Today();
  EXPECT_EQ(today.Year, 2026);
  EXPECT_EQ(today.Day, 21);
}

// A window keeps the exit lines readable for a while: on a cleared screen, from the top left, not
// among the intro's leftovers at the cursor. Nothing changes when there was no exit line.
TEST_F(Machine, ExitLinesShownAloneFromTheTopLeft) {
  FakeHost host;
  Use(host);
  GotoXY(1, 25);
  WriteText("Korvanex Versio");  // the intro's notice
  // No exit line has been written yet, so this call must leave the screen as it is.
  ShowExitLinesAlone();
  EXPECT_EQ(Text().Cell(1, 25).Character, 'K');
  GotoXY(1, 25);
  WriteExitLine("Highscore verloren da Schreibschutz");
  WriteExitLine("zweite Zeile");
  ShowExitLinesAlone();
  // Cell takes the column first and then the row, both counted from 1.
  const auto row = [](int r) {
    std::string text;
    for (int c = 1; c <= 80; ++c) text += static_cast<char>(Text().Cell(c, r).Character);
    return text;
  };
  // The text has 35 characters; the space after it shows that nothing follows directly.
  EXPECT_EQ(row(1).substr(0, 36), "Highscore verloren da Schreibschutz ");
  EXPECT_EQ(row(2).substr(0, 13), "zweite Zeile ");
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(Text().CursorRow(), 3);
  EXPECT_EQ(host.exitMessages.size(), 2u);  // the host heard each once
}

// With no host attached, time stands still and each wait returns at once. ReadKey answers 27, the
// Escape key, instead of blocking for a key that can't come, and the empty condition given to
// WaitTicks is not called.
TEST_F(Machine, WithoutAHostNothingWaitsOrSounds) {
  DetachHost();
  EXPECT_EQ(TickCount(), 0u);
  EXPECT_EQ(TicksSinceStart(), 0);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
  Delay(1000);
  WaitTicks(100, {});
  WaitForTick(5000);
  Sound(440);
  EXPECT_EQ(SpeakerFrequency(), 0);
  SpeakerClicks(4);
  NoSound();
  WriteExitLine("VGA fehlt !");
  EXPECT_EQ(AttachedHost(), nullptr);
}

}  // namespace
}  // namespace korvanex
