// Replays built to take all memory or time, and hostile clock values: refused, never a crash.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "headless_binary_support.h"
#include "pc/machine.h"
#include "program/program.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/replay_file.h"
#include "replay/replay_record.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// The raw body of a record: the constants, then `events` times the same encoded event.
std::vector<uint8_t> RepeatedBody(std::vector<uint8_t> event, size_t events) {
  std::vector<uint8_t> eventBytes;
  eventBytes.reserve(event.size() * events);
  for (size_t i = 0; i < events; ++i)
    eventBytes.insert(eventBytes.end(), event.begin(), event.end());
  ReplayBody constants;
  constants.StartTimeOfDayMicros = 43200000000;
  return EncodeBody(constants, eventBytes);
}

std::string FileText(const std::vector<uint8_t>& raw) {
  const std::vector<uint8_t> file = ReplayFileBytes(ReplayHeader{}, raw);
  return {file.begin(), file.end()};
}

// The file of a raw body with the header's claimed unpacked size replaced.
std::string ClaimingRawSize(const std::vector<uint8_t>& raw, uint64_t claimed) {
  std::string text = FileText(raw);
  const size_t body = text.find("body: ");
  const size_t first = text.find(' ', body + 6);
  const size_t second = text.find(' ', first + 1);
  text.replace(first + 1, second - first - 1, std::to_string(claimed));
  return text;
}

class ReplayBounds : public testing::HeadlessBinaryTest {};

constexpr uint8_t Idle = static_cast<uint8_t>(ReplayOp::Idle);
constexpr uint8_t Now = static_cast<uint8_t>(ReplayOp::Now);

// Bodies that unpack far beyond any session, a header that lies about the size, and a record that
// freezes the clock to spin the program: each refused (exit 2) with the file named.
TEST_F(ReplayBounds, BombsAreRefusedNotPlayed) {
  struct Case {
    const char* Name;
    std::string Text;
    const char* Says;
  };
  const std::vector<Case> cases = {
      // 64 Mi polls in under 100 KB, and 260 M clock readings of no time in under 300 KB.
      {"polls.kxr", FileText(RepeatedBody({Idle}, size_t{64} << 20)), "too large"},
      {"readings.kxr", FileText(RepeatedBody({Now, 0}, size_t{130} << 20)), "too large"},
      {"lying.kxr", ClaimingRawSize(RepeatedBody({Idle}, 4000), uint64_t{256} << 20), "too large"},
      {"short.kxr", ClaimingRawSize(RepeatedBody({Idle}, 4000), uint64_t{30} << 20),
       "does not unpack"},
  };
  for (const Case& c : cases) {
    Write(c.Name, c.Text);
    EXPECT_LT(c.Text.size(), 300000u) << c.Name;
    for (const std::string& front : {std::string("'" KORVANEX_HEADLESS_BINARY "' --verify")}) {
      EXPECT_EQ(RunCommand(front + " --replay " + c.Name), 2) << c.Name << Read("stderr.out");
      const std::string err = Read("stderr.out");
      EXPECT_NE(err.find(std::string(c.Name) + ": "), std::string::npos) << c.Name << err;
      EXPECT_NE(err.find(c.Says), std::string::npos) << c.Name << err;
    }
  }
}

// A record whose clock never moves while the program polls on: refused at the bound of a tick,
// not played for as long as the record lasts.
TEST(ReplayBoundsPlayback, AFrozenClockIsRefusedAtTheTicksBound) {
  const std::vector<uint8_t> raw = RepeatedBody({Now, 0, Idle}, 2 * PlaybackCallsPerTickLimit);
  const Replay replay = ParseReplay(ReplayFileBytes(ReplayHeader{}, raw));
  PlaybackHost host(replay.Body, {});
  int64_t polls = 0;
  try {
    for (;;) {
      host.NowMicros();
      host.IdlePoll();
      ++polls;
    }
  } catch (const PlaybackOver&) {
    ADD_FAILURE() << "played to its end";
  } catch (const ReplayError& error) {
    EXPECT_NE(std::string(error.what()).find("polls in tick 0"), std::string::npos) << error.what();
  }
  EXPECT_EQ(polls, PlaybackCallsPerTickLimit);
}

// Clock steps at the very ends of their range, added up beyond what 64 bits hold, play without
// undefined arithmetic (the sanitizer builds abort on it) and are refused where out of range.
TEST_F(ReplayBounds, HostileClockValuesAreCheckedOrSaturated) {
  ReplayBody body;
  body.StartTimeOfDayMicros = 86399999999;
  ReplayEvent step;
  step.Op = ReplayOp::Now;
  step.Value = ReplayClockStepLimit;
  ReplayEvent back = step;
  back.Value = -ReplayClockStepLimit;
  ReplayEvent poll;
  poll.Op = ReplayOp::Idle;
  ReplayEvent wait;
  wait.Op = ReplayOp::Wait;
  for (int i = 0; i < 40000; ++i) {
    body.Events.push_back(i % 7 == 3 ? back : step);
    body.Events.push_back(i % 2 ? poll : wait);
  }
  const std::vector<uint8_t> raw = EncodeBody(body);
  {
    const Replay replay = ParseReplay(ReplayFileBytes(ReplayHeader{}, raw));
    const PlaybackStore store(replay.Body.Store);
    PlaybackHost host(replay.Body, {});
    try {
      RunProgram(host);
    } catch (const PlaybackOver&) {
    } catch (const ReplayError&) {
    }
    EXPECT_GE(host.ClockReading(), 0);
    ResetAllState();
  }
  for (const int64_t value :
       {ReplayClockStepLimit + 1, -ReplayClockStepLimit - 1, INT64_MAX, INT64_MIN}) {
    ReplayBody far;
    ReplayEvent event;
    event.Op = ReplayOp::Now;
    event.Value = value;
    far.Events = {event};
    EXPECT_THROW(ParseReplay(ReplayFileBytes(ReplayHeader{}, EncodeBody(far))), ReplayError)
        << value;
  }
}

// The machine's tick arithmetic on clock readings at the ends of 64 bits: held within range and in
// order, never overflowing (the sanitizer builds abort on that).
TEST(ReplayBoundsPlayback, TicksOfExtremeReadingsStayInOrder) {
  const int64_t start = 86399999999;
  const std::vector<int64_t> readings = {INT64_MIN,        -(int64_t{1} << 60), -1,       0, 1,
                                         int64_t{1} << 60, INT64_MAX - start,   INT64_MAX};
  int64_t previous = INT64_MIN;
  for (const int64_t now : readings) {
    const int64_t ticks = TicksSinceStartAt(start, now);
    EXPECT_GE(ticks, previous) << now;
    previous = ticks;
  }
}

}  // namespace
}  // namespace korvanex
