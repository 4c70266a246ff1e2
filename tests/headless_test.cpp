// The virtual platform and the runner: virtual time, scripted input, dumps, exit statuses.
#include "headless/virtual_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "headless/runner.h"
#include "headless/typing.h"
#include "inspection/captures.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "program/program.h"
#include "replay/replay_file.h"
#include "store/store_file.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// Keyboard() is shared by the whole process, so it is reset on both sides of a test: keys left
// unread or a Shift still held would otherwise show up in the next one.
class VirtualHostTest : public ::testing::Test {
 protected:
  void SetUp() override { Keyboard().Reset(); }
  void TearDown() override { Keyboard().Reset(); }
};

TEST_F(VirtualHostTest, TicksLineUpWithTheTimeOfDay) {
  // Start times on and between BIOS tick boundaries, and where the clock's arithmetic leaves 64
  // bits: times from 2^42 microseconds, tick starts from tick 2^27 (at 7371962277782 plus 5 ticks).
  for (const int64_t start :
       {int64_t{0}, int64_t{12} * 3600 * 1000000, int64_t{43200000123}, int64_t{86399} * 1000000,
        (int64_t{1} << 42) - 3000000, int64_t{7371962277782}, int64_t{2 * 7371962277782}}) {
    VirtualHost::Options options;
    options.StartTimeOfDayMicros = start;
    VirtualHost host(options);
    // Ticks and microseconds count from the host's own start, so both are 0 here whatever time of
    // day it was given. The time of day decides how far into a BIOS tick the run begins.
    EXPECT_EQ(host.CurrentTick(), 0);
    EXPECT_EQ(host.TickStartMicros(0), 0);
    for (const int64_t tick : {1, 2, 18, 100, 1000}) {
      const int64_t begin = host.TickStartMicros(tick);
      // A tick begins exactly at TickStartMicros: one microsecond earlier the host is still in the
      // tick before. The ticks are tried in rising order because one host serves them all and its
      // clock does not go back.
      host.WaitUntil(begin - 1, false);
      EXPECT_EQ(host.CurrentTick(), tick - 1) << "start " << start << " tick " << tick;
      host.WaitUntil(begin, false);
      EXPECT_EQ(host.CurrentTick(), tick) << "start " << start << " tick " << tick;
    }
  }
}

TEST_F(VirtualHostTest, TickOneSecondIsAboutEighteenTicks) {
  VirtualHost host;
  host.WaitUntil(1000000, false);
  EXPECT_EQ(host.NowMicros(), 1000000);
  EXPECT_EQ(host.CurrentTick(), 18);
  // 18.2 ticks a second: 100 ticks take about 5.49 s.
  EXPECT_NEAR(static_cast<double>(host.TickStartMicros(100)), 5.4925e6, 0.06e6);
}

TEST_F(VirtualHostTest, WaitWakesAtScriptedInputOnlyWhenAsked) {
  VirtualHost host;
  host.PressAt(10, Key::A);
  host.PressAt(20, Key::B);
  // A wait that does not ask to be woken runs to its full 10 seconds, yet the events due on the
  // way are still delivered, so nothing stays pending.
  host.WaitUntil(10000000, false);
  EXPECT_EQ(host.NowMicros(), 10000000);
  EXPECT_EQ(host.PendingEvents(), 0u);

  VirtualHost waking;
  waking.PressAt(10, Key::A);
  waking.PressAt(10, Key::B);
  waking.WaitUntil(10000000, true);
  // With waking asked for, the same wait ends at the start of tick 10 instead of at 10 seconds.
  EXPECT_EQ(waking.NowMicros(), waking.TickStartMicros(10));
  EXPECT_EQ(waking.PendingEvents(), 0u);  // both events of that tick arrived together
}

TEST_F(VirtualHostTest, EventsBeyondTheClocksRangeNeverArrive) {
  VirtualHost host;
  // The start of such a tick does not fit in 64 bits of microseconds. TickStartMicros gives the
  // largest value instead of wrapping round, so the event lies behind every wait below; a wrapped,
  // negative start would make it due at once.
  host.PressAt(std::numeric_limits<int64_t>::max(), Key::A);
  EXPECT_EQ(host.TickStartMicros(std::numeric_limits<int64_t>::max()),
            std::numeric_limits<int64_t>::max());
  host.WaitUntil(int64_t{1} << 50, true);
  EXPECT_EQ(host.NowMicros(), int64_t{1} << 50);
  // 2^50 microseconds at about 54925 a tick are some 20.5 billion ticks, above 2^34 (about 17.2
  // billion), so the tick count has to be 64 bits wide as well.
  EXPECT_GT(host.CurrentTick(), int64_t{1} << 34);
  EXPECT_EQ(host.PendingEvents(), 1u);
}

TEST_F(VirtualHostTest, WaitNeverGoesBackInTime) {
  VirtualHost host;
  host.WaitUntil(5000, false);
  // WaitUntil takes a point in time, not a length. A point already passed leaves the clock where
  // it is, here at 5000, with waking asked for or not.
  host.WaitUntil(1000, true);
  EXPECT_EQ(host.NowMicros(), 5000);
}

TEST_F(VirtualHostTest, IdlePollAdvancesOneMillisecond) {
  VirtualHost host;
  // Without this step a loop that polls for a key and never waits would stand still in virtual
  // time. 100 polls of 1000 microseconds give the 100000 checked below.
  for (int i = 0; i < 100; ++i) host.IdlePoll();
  EXPECT_EQ(host.NowMicros(), 100000);
}

TEST_F(VirtualHostTest, EventsKeepTickOrderAndScheduleOrder) {
  VirtualHost host;
  host.TypeAt(5, "b");
  host.PressAt(3, Key::A);
  host.TypeAt(5, "c");
  std::vector<int64_t> wokenAt;
  // Each wait may run for 100 seconds, far past tick 5, so it is the events that end it. Three
  // calls were scheduled but two wakes come out: tick 3 first, although it was scheduled second,
  // then tick 5 with both of its texts at once.
  while (host.PendingEvents() > 0) {
    host.WaitUntil(100000000, true);
    wokenAt.push_back(host.CurrentTick());
  }
  EXPECT_EQ(wokenAt, (std::vector<int64_t>{3, 5}));
}

TEST_F(VirtualHostTest, HooksSeeEveryWaitAndTheStopTickEndsTheRun) {
  VirtualHost host;
  std::vector<int64_t> seen;
  host.OnWait([&](int64_t tick) { seen.push_back(tick); });
  host.StopAtTick(3);
  int waits = 0;
  try {
    // The counter goes up after a wait has returned. Three waits return and lead to ticks 1, 2 and
    // 3; the fourth calls the hook with tick 3 and then throws HeadlessStop, which leaves the
    // endless loop with waits at 3.
    for (;; ++waits) host.WaitUntil(host.TickStartMicros(host.CurrentTick() + 1), false);
  } catch (const HeadlessStop&) {
  }
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, 3}));  // the hooks ran before the stop
}

TEST_F(VirtualHostTest, ALongWaitPausesAtWatchedTicksAndAtTheStopTick) {
  VirtualHost host;
  std::vector<int64_t> seen;
  host.OnWait([&](int64_t tick) { seen.push_back(tick); });
  host.WatchTick(5);
  host.WatchTick(7);
  host.StopAtTick(40);
  host.WaitUntil(host.TickStartMicros(20), false);  // one wait, like a key wait of a second
  EXPECT_EQ(host.CurrentTick(), 20);
  // The hook ran where the wait began (0) and at the two watched ticks, but not at the ticks
  // between or at 20, where the wait ended. Code that must act on a certain tick has to watch it,
  // or a long wait passes over it.
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 5, 7}));
  // The stop tick holds inside a wait too: this one aims at tick 60 and is cut off at 40.
  EXPECT_THROW(host.WaitUntil(host.TickStartMicros(60), false), HeadlessStop);
  EXPECT_EQ(host.CurrentTick(), 40);  // the run ends at its stop tick, not at the wait's end
}

TEST_F(VirtualHostTest, SpeakerLogInMillisecondsWithoutRepeats) {
  VirtualHost host;
  host.SpeakerTone(440);
  host.WaitUntil(2500, false);
  host.SpeakerTone(440);
  host.SpeakerTone(880);
  host.WaitUntil(7000, false);
  host.SpeakerTone(0);
  host.SpeakerClicks(5);
  const auto& log = host.SpeakerLog();
  // Six sound calls would be six entries, but the second 440 changes nothing and the log is
  // expected to skip it, while the five clicks and each other call are expected to leave one entry
  // apiece.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].Millis, 0);
  EXPECT_EQ(log[0].What, SpeakerEvent::Kind::Tone);
  EXPECT_EQ(log[0].Hz, 440);
  // The wait ended at 2500 microseconds, and the log cuts that to whole milliseconds, giving 2 and
  // not 3.
  EXPECT_EQ(log[1].Millis, 2);
  EXPECT_EQ(log[1].Hz, 880);
  EXPECT_EQ(log[2].Millis, 7);
  // A tone of 0 Hz is logged as the speaker going off, not as a tone.
  EXPECT_EQ(log[2].What, SpeakerEvent::Kind::Off);
  EXPECT_EQ(log[3].What, SpeakerEvent::Kind::Click);
}

TEST_F(VirtualHostTest, NoSpeakerLogKeptWhenNoneIsAskedFor) {
  VirtualHost::Options options;
  options.KeepSpeakerLog = false;
  VirtualHost host(options);
  for (int i = 0; i < 1000; ++i) {
    host.SpeakerTone(100 + i);
    host.SpeakerClicks(1);
  }
  EXPECT_TRUE(host.SpeakerLog().empty());
  // The capacity is checked besides the size because a vector that was filled and then cleared
  // would be empty as well but keep its memory. 0 shows that nothing was ever stored.
  EXPECT_EQ(host.SpeakerLog().capacity(), 0u);
}

TEST_F(VirtualHostTest, ScriptedKeysReachTheKeyboardOnTheirTick) {
  VirtualHost host;
  // The host is attached before the keys are due, so that they reach the shared keyboard, and
  // detached at the end of the test while it still exists, since it is a local object.
  AttachHost(host);
  host.DownAt(2, Key::LeftShift);
  host.PressAt(2, Key::A);
  host.UpAt(3, Key::LeftShift);
  host.ToggleAt(3, Key::NumLock);
  host.TypeAt(4, "b!@#\xC3\xA4");  // b, !, @, #, ä
  // One microsecond before tick 2 no key may have arrived. From here on each wait aims at tick 10
  // but is woken by the next tick with input, so the three waits below end at 2, 3 and 4.
  host.WaitUntil(host.TickStartMicros(2) - 1, true);
  EXPECT_FALSE(Keyboard().HasByte());
  host.WaitUntil(host.TickStartMicros(10), true);
  EXPECT_EQ(host.CurrentTick(), 2);
  EXPECT_EQ(KeyFlags() & FlagLeftShift, FlagLeftShift);
  EXPECT_EQ(ReadKey(), 'A');
  host.WaitUntil(host.TickStartMicros(10), true);
  EXPECT_EQ(host.CurrentTick(), 3);
  // The whole flag word is compared, not one bit: Left Shift must be gone and Num Lock on, both
  // from tick 3.
  EXPECT_EQ(KeyFlags(), FlagNumLock);
  host.WaitUntil(host.TickStartMicros(10), true);
  EXPECT_EQ(host.CurrentTick(), 4);
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(ReadKey(), '!');
  EXPECT_EQ(ReadKey(), '@');  // typed text keeps its characters, not the German Shift digits
  EXPECT_EQ(ReadKey(), '#');
  // The two UTF-8 bytes C3 A4 arrive as one keyboard byte, 0x84, which is ä in code page 437.
  EXPECT_EQ(ReadKey(), 0x84);
  EXPECT_FALSE(Keyboard().HasByte());
  EXPECT_EQ(KeyFlags(), FlagNumLock);  // the Shift typed for "!" is let go again
  DetachHost();
}

TEST(SpeakerLogTest, OneLineAnEvent) {
  const std::vector<SpeakerEvent> log = {{0, SpeakerEvent::Kind::Tone, 440},
                                         {17, SpeakerEvent::Kind::Off, 0},
                                         {1234, SpeakerEvent::Kind::Click, 0}};
  // The frequency is written for tones alone; the 0 kept in the other two events does not appear
  // in their lines.
  EXPECT_EQ(SpeakerLogText(log), "0 hz 440\n17 off\n1234 click\n");
}

// The text screen and the graphics mode are shared state as well. Resetting on both sides keeps a
// test that stops early, perhaps still in graphics mode, from changing what the next one captures.
class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
};

TEST_F(CaptureTest, TextScreenAsBytesAndUtf8) {
  Text().GotoXY(1, 2);
  Text().TextColor(14);
  Text().Write("Gr\x81\xE1 \x02");
  const std::vector<uint8_t> bytes = ScreenDumpBytes();
  // 80 columns by 25 rows at two bytes a cell, character then attribute, make 4000. Row 2 starts
  // at 80 * 2 = 160, so G is at 160, its colour 14 at 161, and the fourth character, 0xE1, at 160
  // + 3 * 2 = 166.
  ASSERT_EQ(bytes.size(), 4000u);
  EXPECT_EQ(bytes[160], 'G');
  EXPECT_EQ(bytes[161], 14);
  EXPECT_EQ(bytes[166], 0xE1);
  const std::string text = TextScreenUtf8();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  // The first row is 80 blanks and its line end at index 80, so the second starts at 81, which is
  // also where the search for its own line end begins.
  const std::string row2 = text.substr(text.find('\n') + 1, text.find('\n', 81) - 81);
  // Ten bytes for six characters: G, r and the blank take one each, ü and ß two each, and the
  // smiley three.
  EXPECT_EQ(row2.substr(0, 10), "Gr\xC3\xBC\xC3\x9F \xE2\x98\xBB");  // Grüß ☻
  const RgbImage picture = ScreenPicture();
  EXPECT_EQ(picture.Width, 640);
  EXPECT_EQ(picture.Height, 400);
}

TEST_F(CaptureTest, GraphicsAsColourIndicesAndPalette) {
  InitGraph(9, 2, "");
  ASSERT_TRUE(GraphicsActive());
  PlotPixel(3, 1, 12);
  const std::vector<uint8_t> bytes = ScreenDumpBytes();
  // In graphics the dump holds one byte a pixel, row by row: 640 * 480 = 307200. Pixel (3, 1) is
  // therefore at 640 + 3, and the neighbour after it must still be 0.
  ASSERT_EQ(bytes.size(), 307200u);
  EXPECT_EQ(bytes[640 + 3], 12);
  EXPECT_EQ(bytes[640 + 4], 0);
  const RgbImage picture = ScreenPicture();
  ASSERT_EQ(picture.Width, 640);
  ASSERT_EQ(picture.Height, 480);
  // The dump keeps the colour's index, 12, while the picture has it looked up in the palette:
  // light red, FF5555.
  EXPECT_EQ(picture.Pixels[640 + 3], 0xFF5555u);
  CloseGraph();
}

// Runs of the real runner binary in a scratch folder of its own.
class RunnerBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvanex-run-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a string of its
    // own that may be changed, and is read again afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code error;
    // A folder that lost its owner's permissions could not be emptied, so they are added back
    // first. The overloads with an error code keep a failed clean-up from throwing.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(folder_, error);
  }

  std::filesystem::path File(const std::string& name) const { return folder_ / name; }

  void WriteFile(const std::string& name, const std::string& content) const {
    // The stream is a temporary and closes at the end of the statement, so the whole content is in
    // the file before a runner is started on it.
    std::ofstream(File(name), std::ios::binary) << content;
  }

  std::string ReadFile(const std::string& name) const {
    // A file that is missing reads as an empty string, just like an empty one. Where the
    // difference matters, a test has to check the size, the content or that the file exists.
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs the binary inside the folder; the exit status, with stderr kept in Errors().
  int Run(const std::string& arguments) const {
    // The change of folder lets arguments use bare file names. They are passed on unquoted, so the
    // shell splits them at blanks. Both output files are written anew by each run, so Errors()
    // tells of the latest one.
    const std::string command = "cd '" + folder_.string() + "' && '" KORVANEX_HEADLESS_BINARY "' " +
                                arguments + " 2>stderr.out >stdout.out";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code itself. The -1 for anything but a
    // normal exit matches none of the statuses 0 to 3 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors() const { return ReadFile("stderr.out"); }

  // Files in the folder besides the run's own stdout and stderr.
  std::vector<std::string> OtherFiles(const std::vector<std::string>& inputs) const {
    std::vector<std::string> files;
    // Only the top level is listed, and in no fixed order, so a caller that expects several names
    // sorts them first.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name == "stderr.out" || name == "stdout.out") continue;
      if (std::find(inputs.begin(), inputs.end(), name) != inputs.end()) continue;
      files.push_back(name);
    }
    return files;
  }

  std::filesystem::path folder_;
};

TEST_F(RunnerBinaryTest, IntroWithAKeyRunsToANormalExit) {
  WriteFile("keys.txt",
            "# a key after a while, then Esc on the title screen\n100 press a\n150 press esc\n");
  // The dumps at 50 and 99 fall before the key at tick 100 and show the text screen; the one at
  // 120 falls after it and shows graphics. Tick 9999 is never reached, so that state is taken when
  // Esc ends the run.
  ASSERT_EQ(Run("--seed 7 --script keys.txt --state-at 50:s50.json --text-at 99:t.txt "
                "--screen-dump 99:d.bin --screen-dump 120:g.bin --shot 99:p.png --speaker-log "
                "sp.txt --state-at 9999:end.json"),
            0)
      << Errors();
  EXPECT_EQ(Errors(), "");
  const auto state = nlohmann::json::parse(ReadFile("s50.json"));
  EXPECT_GE(state["tick"].get<int>(), 50);
  // A dump is taken at a wait of the program, which may come a little after the tick asked for, so
  // up to two ticks more are accepted.
  EXPECT_LE(state["tick"].get<int>(), 52);
  EXPECT_EQ(state["screen"], "text");
  const auto end = nlohmann::json::parse(ReadFile("end.json"));
  EXPECT_GE(end["tick"].get<int>(), 150);
  EXPECT_LE(end["tick"].get<int>(), 152);

  const std::string text = ReadFile("t.txt");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_NE(text.find("MIT-Lizenz"), std::string::npos);
  EXPECT_EQ(ReadFile("d.bin").size(), 4000u);
  EXPECT_EQ(ReadFile("g.bin").size(), 307200u);  // the title screen
  const std::string png = ReadFile("p.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // A PNG's header holds the width in bytes 16 to 19 and the height in 20 to 23, highest byte
  // first. The lower two are enough for sizes under 65536: 640 is 2 * 256 + 128.
  EXPECT_EQ(static_cast<uint8_t>(png[18]) * 256 + static_cast<uint8_t>(png[19]), 640);  // width
  EXPECT_EQ(static_cast<uint8_t>(png[22]) * 256 + static_cast<uint8_t>(png[23]), 400);  // height
  EXPECT_TRUE(std::filesystem::exists(File("sp.txt")));
}

TEST_F(RunnerBinaryTest, StateDumpHasEveryRecord) {
  // Status 3 means the run was stopped by its tick limit, as opposed to 0 for the program's own
  // exit.
  ASSERT_EQ(Run("--until-tick 20 --state-at 10:s.json"), 3) << Errors();
  const auto state = nlohmann::json::parse(ReadFile("s.json"));
  for (const char* key : {"tick", "screen", "GameState", "Ships", "Objects", "Wrecks",
                          "ShipWreckSlot", "FloatingNumber", "Sound", "StoredBlock"}) {
    EXPECT_TRUE(state.contains(key)) << key;
  }
  const auto& game = state["GameState"];
  // Most fields are checked for being there and not for a value, so a field that is renamed or
  // dropped from the dump fails here by name.
  for (const char* key :
       {"CurrentPlayer", "GameMode", "SoundLevel", "BrakeFactor", "GameOver", "TurnRunning",
        "LevelClock", "FrameDeadline", "TitleDemo", "BlockChanged", "TrickleDue"}) {
    EXPECT_TRUE(game.contains(key)) << key;
  }
  EXPECT_TRUE(game["TitleDemo"].is_boolean());
  ASSERT_EQ(game["Players"].size(), 2u);
  for (const char* key :
       {"Lives", "Score", "Level", "FreeShipAt", "BombReady", "GravityOn", "RisikoLevel",
        "LevelSpeed", "ShotCount", "HitCount", "HasClearedLevel", "SaucerLevel", "SaucerPressure",
        "EggCount", "TrickleLeft", "TrickleTotal"}) {
    EXPECT_TRUE(game["Players"][1].contains(key)) << key;
  }
  ASSERT_EQ(state["Ships"].size(), 2u);
  for (const char* key : {"X", "Y", "VX", "VY", "Heading", "ShotsInFlight", "Energy", "FlameTimer",
                          "ShieldTimer", "Shots"}) {
    EXPECT_TRUE(state["Ships"][0].contains(key)) << key;
  }
  EXPECT_TRUE(state["Ships"][0]["Shots"].is_array());
  ASSERT_EQ(state["Objects"].size(), 2u);
  EXPECT_TRUE(state["Objects"][0].is_array());
  ASSERT_EQ(state["Wrecks"].size(), 9u);
  EXPECT_TRUE(state["Wrecks"][8].contains("Colour"));
  EXPECT_TRUE(state["FloatingNumber"].contains("Value"));
  EXPECT_TRUE(state["Sound"]["CurrentSound"].is_array());
  EXPECT_TRUE(state["Sound"].contains("SoundStep"));
  const auto& block = state["StoredBlock"];
  ASSERT_EQ(block["Entries"].size(), 20u);
  // The run was given no store file, so the block holds the default table, whose places 1 and 20
  // have 12000 and 500 points.
  EXPECT_EQ(block["Entries"][0]["Name"], "Boss");
  EXPECT_EQ(block["Entries"][0]["Points"], 12000);
  EXPECT_EQ(block["Entries"][19]["Points"], 500);
  for (const char* key : {"LevelMark", "Day", "Month", "Year"}) {
    EXPECT_TRUE(block["Entries"][5].contains(key)) << key;
  }
  EXPECT_TRUE(block.contains("Checksum"));
  EXPECT_EQ(block["GameMode"], game["GameMode"]);
}

TEST_F(RunnerBinaryTest, UntilTickStopsARunningProgramWithStatus3) {
  ASSERT_EQ(Run("--until-tick 40 --text-at 1000:late.txt"), 3) << Errors();
  EXPECT_EQ(Errors(), "");
  // The dump not yet taken is taken at the end.
  EXPECT_NE(ReadFile("late.txt").find("Version 1.0"), std::string::npos);
  // Without --until-tick a program that never ends is stopped after one virtual hour.
  EXPECT_EQ(Run(""), 3);
  // The hour passes on the virtual clock, not in real time. Reaching this built-in limit is
  // reported on standard error, whereas a stop asked for with --until-tick, as above, leaves it
  // empty.
  EXPECT_NE(Errors().find("one virtual hour"), std::string::npos);
}

// A listening socket in the file system, closed and removed at the end.
class UnixSocket {
 public:
  // bind makes the entry in the file system, which is all the test needs. The address starts out
  // zeroed and the copy stops one byte short of sun_path's end, so the path there always ends in a
  // zero byte.
  explicit UnixSocket(const std::filesystem::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  // Closing the descriptor does not remove the entry from the file system; unlink does.
  ~UnixSocket() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  // A copy would close the same descriptor and unlink the same path a second time.
  UnixSocket(const UnixSocket&) = delete;
  UnixSocket& operator=(const UnixSocket&) = delete;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

TEST_F(RunnerBinaryTest, BadInputRunsNothingAndWritesNothing) {
  // Blank lines and comments count as lines, so the error in the last one must be reported as
  // bad.txt:4.
  WriteFile("bad.txt", "10 press a\n\n# fine so far\n20 press shift\n");
  WriteFile("good.txt", "10 press a\n");
  WriteFile("long.txt", "10 press a\n20 type " + std::string(5000, 'x') + "\n");
  std::filesystem::create_directory(File("folder"));
  // Opening a FIFO to read blocks until someone opens it to write, and nobody does here. A runner
  // that opened it like a plain script would hang instead of ending with status 2.
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
  // A script over 16 MB (sparse: it takes no room).
  WriteFile("big.txt", "10 press a\n");
  // One byte over the limit: 16 * 2^20 = 16777216, plus 1.
  std::filesystem::resize_file(File("big.txt"), (size_t{16} << 20) + 1);
  // The socket has to live through the whole loop, as its entry goes away with the object.
  const UnixSocket socket(File("socket"));
  struct Case {
    std::string Arguments;
    std::string Named;  // what the one line on stderr must name
  };
  const std::vector<Case> cases = {
      {"--frobnicate", "frobnicate"},
      {"--seed banana", "--seed"},
      {"--shot 12", "--shot"},
      {"--time 25:00:00", "--time"},
      {"--script bad.txt", "bad.txt:4:"},
      {"--script missing.txt", "missing.txt"},
      {"--script good.txt --shot 5:nowhere/p.png", "nowhere/p.png"},
      {"--script good.txt --text-at 5:good.txt/t.txt", "good.txt/t.txt"},
      {"--script good.txt --speaker-log folder", "folder"},
      {"--time -1:00:00", "--time"},
      {"--time 00:-5:00", "--time"},
      {"--seed 1 --seed 2", "--seed given more than once"},
      {"--script good.txt --script good.txt", "--script given more than once"},
      {"--script folder", "folder"},
      {"--script fifo", "fifo': not a regular file"},
      {"--script big.txt", "big.txt': larger than 16 MB"},
      {"--script long.txt", "long.txt:2: the line is longer than 4096 bytes"},
      {"--script good.txt --shot 5:folder", "folder': it is a folder"},
      {"--script good.txt --state-at 5:socket", "socket': neither"},
  };
  for (const Case& c : cases) {
    // Each case follows three valid outputs due at tick 0, so a runner that started before it had
    // checked everything would leave t.txt, s.json or p.png behind. The second --shot or --text-at
    // of some cases is no error in itself, unlike a second --seed or --script.
    const int status = Run("--text-at 0:t.txt --state-at 0:s.json --shot 0:p.png " + c.Arguments);
    EXPECT_EQ(status, 2) << c.Arguments;
    const std::string errors = Errors();
    EXPECT_NE(errors.find(c.Named), std::string::npos) << c.Arguments << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(
        OtherFiles({"bad.txt", "good.txt", "long.txt", "big.txt", "folder", "fifo", "socket"}),
        std::vector<std::string>{})
        << c.Arguments;
    EXPECT_TRUE(std::filesystem::is_empty(File("folder")));
  }
}

// An output that is not a regular file is never replaced by one: a link's target is replaced, a
// FIFO and a character device are written through.
TEST_F(RunnerBinaryTest, OutputsThroughLinksFifosAndDevices) {
  std::filesystem::create_directory(File("real"));
  WriteFile("real/old.txt", "old");
  // The link's target is relative to the folder the link is in, so it leads to real/old.txt there.
  std::filesystem::create_symlink("real/old.txt", File("link.txt"));
  std::filesystem::create_symlink("/dev/null", File("null"));
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
  // The reading end is opened before the run, without blocking, so that the runner finds a reader
  // when it opens the FIFO to write. It stays open until after the run, and the pipe keeps the
  // text until then.
  const int reader = ::open(File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(Run("--until-tick 20 --text-at 5:link.txt --text-at 5:fifo --state-at 5:null "
                "--speaker-log /dev/null --shot 5:null"),
            3)
      << Errors();
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(std::filesystem::is_symlink(File("link.txt")));
  EXPECT_NE(ReadFile("real/old.txt").find("Korvanex"), std::string::npos);
  auto files = OtherFiles({});
  std::sort(files.begin(), files.end());
  // The exact list also shows that no temporary file was left behind.
  EXPECT_EQ(files, (std::vector<std::string>{"fifo", "link.txt", "null", "real"}));
  // Large enough for a whole text screen: 25 rows of 80 characters at up to three UTF-8 bytes,
  // with their line ends, are 6025 bytes.
  std::string piped(8192, '\0');
  const ssize_t got = ::read(reader, piped.data(), piped.size());
  ::close(reader);
  ASSERT_GT(got, 0);
  piped.resize(static_cast<size_t>(got));
  // Both texts were asked for at tick 5, so what went through the FIFO must equal what the link's
  // target received.
  EXPECT_EQ(piped, ReadFile("real/old.txt"));
  EXPECT_TRUE(std::filesystem::is_fifo(File("fifo")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// The real runner as a player without privileges (setpriv drops to nobody when the tests run as
// the superuser): a store file it may write but not read is never replaced, and standard error
// names the file and the reason before the German line.
TEST_F(RunnerBinaryTest, AStoreThePlayerCannotReadIsLeftAloneAndNamed) {
  // The superuser may read a file whatever its mode, so the test would prove nothing without
  // giving up those rights.
  const bool root = ::geteuid() == 0;
  ::chmod(folder_.c_str(), 0777);
  // A copy of the runner the unprivileged user can reach wherever the build lies.
  std::filesystem::copy_file(KORVANEX_HEADLESS_BINARY, File("korvanex-headless"));
  ASSERT_TRUE(WriteWholeStoreFile(File("store.dat"), InitialStoredBlock()));
  // Read while the mode still allows it: an ordinary user could not read the file back after the
  // chmod below.
  const std::string before = ReadFile("store.dat");
  // As root the file belongs to root and the runner is someone else, so the last digit counts;
  // otherwise the runner is the owner and the first digit counts. Either way it is left with 2,
  // write but not read.
  ASSERT_EQ(::chmod(File("store.dat").c_str(), root ? 0622 : 0222), 0);
  WriteFile("keys.txt", "5 press a\n40 press t\n60 press esc\n");  // T: a change to write
  ::chmod(File("keys.txt").c_str(), 0644);
  const std::string drop = root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  // Run() is not used because the copy has to be started through setpriv. The shell opens the two
  // output files itself, before the rights are dropped.
  const std::string command = "cd '" + folder_.string() + "' && " + drop +
                              "./korvanex-headless --store store.dat --script keys.txt"
                              " 2>stderr.out >stdout.out";
  const int status = std::system(command.c_str());
  ::chmod(File("store.dat").c_str(), 0644);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Errors(),
            "korvanex: store.dat: Permission denied\nHighscore verloren da Schreibschutz\n");
  // The mode was set back to 0644 after the run so that this can read the file, and it must be
  // unchanged byte for byte.
  EXPECT_EQ(ReadFile("store.dat"), before);
}

TEST_F(RunnerBinaryTest, ExitLinesGoToStandardErrorWithTheProgramsStatus) {
  StoredBlock broken = InitialStoredBlock();
  // The table itself is the good default one; a checksum off by one is enough to make it fail its
  // check.
  broken.Checksum += 1;
  ASSERT_TRUE(WriteWholeStoreFile(File("store.dat"), broken));
  WriteFile("keys.txt", "5 press a\n");
  // The script has no Esc, so the run ends by itself at the failed check, with the program's
  // status 1 and not the 2 of refused arguments.
  EXPECT_EQ(Run("--store store.dat --script keys.txt"), 1);
  // The screen's line, and before it (as the runner puts its diagnostics) which file and the ways
  // out.
  EXPECT_EQ(Errors(),
            "korvanex: store.dat: the high-score table fails its check (the file was changed or "
            "is damaged); to start again from the default table, hold both Shift keys and Ctrl "
            "while the intro ends, or move the file away\nDatei zerst\xC3\xB6rt!\n");
  // A store file that is fine lets the run go on (and the status is the program's own again).
  ASSERT_TRUE(WriteWholeStoreFile(File("store.dat"), InitialStoredBlock()));
  // Now the program goes on past the intro and needs the Esc to end; without it the run would last
  // until the time limit and give 3.
  WriteFile("keys.txt", "5 press a\n20 press esc\n");
  EXPECT_EQ(Run("--store store.dat --script keys.txt"), 0) << Errors();
}

TEST_F(RunnerBinaryTest, SameSeedAndScriptGiveTheSameScreens) {
  WriteFile("keys.txt", "60 press a\n90 press esc\n");
  for (const char* name : {"a", "b"}) {
    // Each run dumps the screen once before the key at tick 60 and once after it, so both the
    // intro and what follows must repeat.
    ASSERT_EQ(Run(std::string("--seed 99 --script keys.txt --screen-dump 50:") + name +
                  "1.bin --screen-dump 80:" + name + "2.bin"),
              0);
  }
  EXPECT_EQ(ReadFile("a1.bin"), ReadFile("b1.bin"));
  EXPECT_EQ(ReadFile("a2.bin"), ReadFile("b2.bin"));
  ASSERT_EQ(Run("--seed 100 --script keys.txt --screen-dump 50:c1.bin"), 0);
  // This also guards the comparisons above, which would hold for a screen that never changes with
  // the seed.
  EXPECT_NE(ReadFile("a1.bin"), ReadFile("c1.bin"));  // the banner's colours come from the seed
}

TEST_F(RunnerBinaryTest, HelpListsTheOptions) {
  ASSERT_EQ(Run("--help"), 0);
  const std::string help = ReadFile("stdout.out");
  for (const char* option :
       {"--seed", "--script", "--until-tick", "--shot", "--screen-dump", "--text-at",
        "--speaker-log", "--time", "--date", "--store", "--state-at"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  ASSERT_EQ(Run("-h"), 0);
  // The short form must print the same text to the byte, on standard output as well.
  EXPECT_EQ(ReadFile("stdout.out"), help);
}

TEST_F(RunnerBinaryTest, TellsItsVersionAndRunsNothing) {
  for (const char* option : {"--version", "-v"}) {
    ASSERT_EQ(Run(option), 0) << option << ": " << Errors();
    EXPECT_EQ(ReadFile("stdout.out"), std::string("korvanex-headless ") + ProgramVersion + "\n")
        << option;
    EXPECT_EQ(Errors(), "") << option;
    EXPECT_TRUE(OtherFiles({}).empty()) << option;
  }
  // The comparison above takes ProgramVersion on its expected side, so it would also pass if the
  // runner and this test both had "unknown" there.
  EXPECT_STRNE(ProgramVersion, "unknown");
}

}  // namespace
}  // namespace korvanex
