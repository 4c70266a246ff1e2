// The settings file: reading every kind of line, writing it back, and failing without harm.
#include "settings/config.h"

#include <gtest/gtest.h>

#include <sstream>

#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

// The bytes are copied one for one into the string, so a comparison with a literal also notices a
// changed line end or an extra character at the end.
std::string Slurp(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  return {bytes.begin(), bytes.end()};
}

// The braces build the byte vector from the characters of the text alone: no terminating zero is
// passed on, and a wanted newline must be in the text.
void WriteText(const std::filesystem::path& file, const std::string& text) {
  testing::WriteBytes(file, {text.begin(), text.end()});
}

// One row of the table below. Expected is the complete settings object, so a row also checks that
// its text leaves every other setting at the default. Text is a C string: a zero byte inside it
// would end the line early.
struct LineCase {
  const char* Name;
  const char* Text;
  GameSettings Expected;
  // What the one report says, or "" when the line is fine.
  const char* Report;
};

// Starts from the defaults and applies one change, so a row names only what differs. The parameter
// is a plain function pointer, so the lambdas given to it cannot capture anything.
GameSettings With(void (*change)(GameSettings&)) {
  GameSettings settings;
  change(settings);
  return settings;
}

// Test names show the case's name, not its bytes.
void PrintTo(const LineCase& line, std::ostream* out) {
  *out << line.Name;
}

class ConfigLine : public ::testing::TestWithParam<LineCase> {};

// An empty Report demands complete silence. Otherwise the report must contain the expected words
// and the file name with a colon, and have exactly one line end, so a line reported twice fails as
// well.
TEST_P(ConfigLine, SetsTheSettingOrReportsTheLineOnce) {
  const LineCase& line = GetParam();
  std::ostringstream problems;
  const ConfigContents contents = ParseConfig(line.Text, "test.conf", problems);
  EXPECT_EQ(contents.Settings, line.Expected);
  const std::string report = problems.str();
  if (std::string_view(line.Report).empty()) {
    EXPECT_EQ(report, "");
  } else {
    EXPECT_NE(report.find(line.Report), std::string::npos) << report;
    EXPECT_NE(report.find("test.conf:"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  }
}

// Each row becomes a test of its own, named by the lambda at the end. GoogleTest needs these names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigLine,
    ::testing::Values(
        LineCase{"Empty", "", {}, ""},
        LineCase{"CommentsAndBlanks", "# fullscreen = yes\n\n   \n", {}, ""},
        LineCase{"Switch", "fullscreen = yes\n", With([](GameSettings& s) { s.Fullscreen = true; }),
                 ""},
        LineCase{"SwitchWords", "mute=on\nfullscreen = true", With([](GameSettings& s) {
                   s.Mute = true;
                   s.Fullscreen = true;
                 }),
                 ""},
        LineCase{"SpacesTabsAndCarriageReturn", "\tvolume \t=  40 \r\n",
                 With([](GameSettings& s) { s.Volume = 40; }), ""},
        LineCase{"LastLineWins", "volume = 10\nvolume = 20\n",
                 With([](GameSettings& s) { s.Volume = 20; }), ""},
        LineCase{"WindowSize", "window_width = 800\nwindow_height = 600\n",
                 With([](GameSettings& s) {
                   s.WindowWidth = 800;
                   s.WindowHeight = 600;
                 }),
                 ""},
        LineCase{"ScalingAndFrame", "scaling = integer\nframe = no\n", With([](GameSettings& s) {
                   s.Scaling = "integer";
                   s.Frame = false;
                 }),
                 ""},
        LineCase{"BadScaling", "scaling = blurry\n", {}, "one of sharp, integer, nearest"},
        LineCase{"VectorBeams", "scaling = vector\nbeam_width = 2.25\nglow = soft\n",
                 With([](GameSettings& s) {
                   s.Scaling = "vector";
                   // 2.25 has an exact binary form, so comparing the settings for equality needs
                   // no tolerance.
                   s.BeamWidth = 2.25;
                   s.Glow = "soft";
                 }),
                 ""},
        LineCase{"BadBeamWidth", "beam_width = 9\n", {}, "a number from 0.5 to 4"},
        LineCase{"BeamWidthHuge",
                 "beam_width = 8888888888888888888888888888888888888888888\n",
                 {},
                 "a number from 0.5 to 4"},
        LineCase{"BadGlow", "glow = bright\n", {}, "one of no, soft"},
        LineCase{"KeyRepeatAndFocusPause", "key_repeat = 250, 30\npause_on_focus_loss = no\n",
                 With([](GameSettings& s) {
                   // The two numbers are kept differently: the delay 250 is stored as written, the
                   // rate in hundredths, so 30 in the file becomes 30 * 100 = 3000.
                   s.KeyRepeat = {250, 3000};
                   s.PauseOnFocusLoss = false;
                 }),
                 ""},
        LineCase{"NoKeyRepeat", "key_repeat = 500,0\n", With([](GameSettings& s) {
                   // A rate of 0 is a valid value, not an error, and the delay beside it is still
                   // stored.
                   s.KeyRepeat = {500, 0};
                 }),
                 ""},
        LineCase{"BadKeyRepeat", "key_repeat = fast\n", {}, "DELAY_MS,RATE"},
        LineCase{"NoEquals", "volume 40\n", {}, "not a 'name = value' line"},
        LineCase{"UnknownName", "colour = green\n", {}, "unknown setting 'colour'"},
        LineCase{"BadSwitch", "mute = perhaps\n", {}, "expected yes or no"},
        LineCase{"NumberTooHigh", "volume = 101\n", {}, "from 0 to 100"},
        LineCase{"NumberNegative", "volume = -1\n", {}, "from 0 to 100"},
        LineCase{"NumberWithJunk", "volume = 50%\n", {}, "from 0 to 100"},
        LineCase{"NumberEmpty", "volume =\n", {}, "from 0 to 100"},
        LineCase{"NumberHuge", "window_width = 99999999999999999999\n", {}, "a whole number"},
        LineCase{"BinaryJunk", "\x01\xff\xfe=\x80", {}, "unknown setting"},
        LineCase{"DamagedLineAmongGoodOnes", "volume = 30\n=\nmute = yes\n",
                 With([](GameSettings& s) {
                   // The middle line is a lone equals sign, which parses as a setting with an
                   // empty name. It is reported, and the lines before and after it still take
                   // effect.
                   s.Volume = 30;
                   s.Mute = true;
                 }),
                 "unknown setting ''"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

// Writes settings as text and parses that text again, so writer and reader are checked against
// each other, not against a fixed layout. The empty report shows that the reader accepts every
// line the writer produces.
TEST(ConfigText, ReadsBackAsTheSameSettings) {
  GameSettings settings;
  settings.Fullscreen = true;
  settings.WindowWidth = 1024;
  settings.WindowHeight = 768;
  settings.Volume = 0;
  settings.Mute = true;
  settings.Scaling = "nearest";
  settings.Frame = false;
  settings.BeamWidth = 0.75;
  settings.Glow = "soft";
  // 205 hundredths is a rate of 2.05: the text has to carry the fraction, since a rate written as
  // a whole number would come back as 200.
  settings.KeyRepeat = {1000, 205};
  settings.PauseOnFocusLoss = false;
  std::ostringstream problems;
  const ConfigContents read = ParseConfig(ConfigText(settings, {}), "x", problems);
  EXPECT_EQ(read.Settings, settings);
  EXPECT_EQ(problems.str(), "");
  EXPECT_EQ(ParseConfig(ConfigText({}, {}), "x", problems).Settings, GameSettings{});
}

// A well-formed line with an unknown name survives reading and writing, whereas a line without an
// equals sign is dropped.
TEST(ConfigText, KeepsLinesOfSettingsItDoesNotKnow) {
  std::ostringstream problems;
  const ConfigContents read =
      ParseConfig("future_thing = 3\nvolume = 7\nbroken line\n", "x", problems);
  // The unknown lines travel beside the settings, not in them: a caller that saves without passing
  // them on loses them.
  const std::string text = ConfigText(read.Settings, read.UnknownLines);
  EXPECT_NE(text.find("future_thing = 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("volume = 7\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("broken line"), std::string::npos) << text;
}

// A missing file counts as readable and causes no report, unlike the file in the next test that
// exists but cannot be read.
TEST(ConfigFile, MissingFileGivesTheDefaultsSilently) {
  ScratchFolder folder;
  std::ostringstream problems;
  const ConfigContents contents = LoadConfig(folder / "none.conf", problems);
  EXPECT_TRUE(contents.Readable);
  EXPECT_EQ(contents.Settings, GameSettings{});
  EXPECT_EQ(problems.str(), "");
}

TEST(ConfigFile, UnreadableFileIsReportedAndGivesTheDefaults) {
  ScratchFolder folder;
  // A folder under the file's name cannot be read as a file even by the superuser, whom missing
  // read permission would not stop.
  std::filesystem::create_directory(folder / "korvanex.conf");
  std::ostringstream problems;
  const ConfigContents contents = LoadConfig(folder / "korvanex.conf", problems);
  EXPECT_FALSE(contents.Readable);
  EXPECT_EQ(contents.Settings, GameSettings{});
  EXPECT_NE(problems.str().find("cannot read"), std::string::npos) << problems.str();
}

TEST(ConfigFile, SavedSettingsAreReadBackAndTheFolderIsMade) {
  ScratchFolder folder;
  // Neither "deep" nor the folder below it exists yet, so saving has to make both levels.
  const std::filesystem::path file = folder / "deep/korvanex/korvanex.conf";
  ConfigContents contents;
  contents.Settings.Volume = 55;
  // Unknown lines are held without their line end; the comparison after loading relies on that.
  contents.UnknownLines = {"later = 1"};
  std::ostringstream problems;
  ASSERT_TRUE(SaveConfig(file, contents, problems)) << problems.str();
  const ConfigContents read = LoadConfig(file, problems);
  EXPECT_EQ(read.Settings.Volume, 55);
  EXPECT_EQ(read.UnknownLines, contents.UnknownLines);
  // The unknown line is reported on reading, nothing else.
  const std::string reports = problems.str();
  // Saving and loading share one stream, so this single line is the total for both.
  EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 1) << reports;
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(file.parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(ConfigFile, AFailedWriteIsReportedAndTouchesNothingElse) {
  ScratchFolder folder;
  // The settings folder would have to be made inside a plain file.
  WriteText(folder / "blocker", "not a folder\n");
  // An unrelated neighbour, there to show that a failed save leaves other files alone.
  WriteText(folder / "highscores.dat", "table\n");
  std::ostringstream problems;
  EXPECT_FALSE(SaveConfig(folder / "blocker/korvanex.conf", {}, problems));
  EXPECT_NE(problems.str().find("cannot write the settings"), std::string::npos) << problems.str();
  EXPECT_EQ(Slurp(folder / "blocker"), "not a folder\n");
  EXPECT_EQ(Slurp(folder / "highscores.dat"), "table\n");

  // A folder where the file should be: it stays, and no temporary file is left.
  std::filesystem::create_directory(folder / "korvanex.conf");
  // Emptied so that the message of the first failure cannot satisfy the check for the second.
  problems.str("");
  EXPECT_FALSE(SaveConfig(folder / "korvanex.conf", {}, problems));
  EXPECT_NE(problems.str().find("cannot write the settings"), std::string::npos) << problems.str();
  EXPECT_TRUE(std::filesystem::is_directory(folder / "korvanex.conf"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 3);  // blocker, highscores.dat and the folder
}

TEST(ConfigFile, AnUnchangedFileIsNotRewritten) {
  ScratchFolder folder;
  const std::filesystem::path file = folder / "korvanex.conf";
  std::ostringstream problems;
  ASSERT_TRUE(SaveConfig(file, {}, problems));
  // The time is moved far into the past because two saves in quick succession could otherwise
  // carry the same time, and a rewrite would go unnoticed.
  testing::SetModificationTime(file, 1000000000);
  ASSERT_TRUE(SaveConfig(file, {}, problems));
  // The time is set in seconds but read in nanoseconds: 10^9 * 10^9 = 10^18, which fits 64 bits.
  // The int64_t on the first factor keeps the product from being computed as an int.
  EXPECT_EQ(testing::ModificationTime(file), int64_t{1000000000} * 1000000000);
}

TEST(ConfigPath, FollowsTheConfigFolder) {
  // Copies the value, because the pointer from getenv may no longer be valid after setenv. An
  // empty optional means the variable was not set, which differs from being set to an empty
  // string.
  const auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // A variable that was not set before is removed again, not left behind with an empty value.
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  // Both values are taken before the first setenv; the environment belongs to the whole process,
  // so later tests would see the changes.
  const auto savedXdg = saved("XDG_CONFIG_HOME");
  const auto savedHome = saved("HOME");
  ::setenv("XDG_CONFIG_HOME", "/config/here", 1);
  EXPECT_EQ(DefaultConfigFilePath(), std::filesystem::path("/config/here/korvanex/korvanex.conf"));
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  // The XDG rules accept only absolute paths, so the relative one is skipped and .config under
  // HOME is used, just as when the variable is missing.
  EXPECT_EQ(DefaultConfigFilePath(),
            std::filesystem::path("/home/player/.config/korvanex/korvanex.conf"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultConfigFilePath(),
            std::filesystem::path("/home/player/.config/korvanex/korvanex.conf"));
  // The checks above are EXPECT, not ASSERT: an ASSERT that failed would return at once and skip
  // this restoring.
  restore("XDG_CONFIG_HOME", savedXdg);
  restore("HOME", savedHome);
}

}  // namespace
}  // namespace korvanex
