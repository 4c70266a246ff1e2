// Input scripts and the runner's options: what each means, and the first bad one named.
#include "headless/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/key_names.h"
#include "headless/options.h"
#include "headless/typing.h"

namespace korvanex {
namespace {

using Action = ScriptEvent::Action;

// Each line with an action becomes one event, in the order of the script. The nine lines here give
// seven events, because the comment line and the blank one leave nothing behind.
TEST(ScriptTest, ReadsEveryActionAndSkipsCommentsAndBlankLines) {
  const std::string script =
      "# the intro, then a game\n"
      "\n"
      "0 down lshift   # held from the start\n"
      "  12\tpress enter\r\n"
      "100 up lshift\n"
      "150 type Hallo Welt  # a name\n"
      "200 toggle scrolllock\n"
      "300 focus out\n"
      "310 focus in\n";
  const std::vector<ScriptEvent> events = ParseScript(script, "game.txt");
  // An assertion that stops the test, since the checks below index up to event 6.
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].Tick, 0);
  EXPECT_EQ(events[0].What, Action::Down);
  EXPECT_EQ(events[0].Physical, Key::LeftShift);
  // Leading blanks, a tab between the fields and a CR LF ending make no difference to this line.
  EXPECT_EQ(events[1].Tick, 12);
  EXPECT_EQ(events[1].What, Action::Press);
  EXPECT_EQ(events[1].Physical, Key::Enter);
  EXPECT_EQ(events[2].What, Action::Up);
  EXPECT_EQ(events[3].What, Action::Type);
  // The blank inside the text is kept, while the comment and the blanks in front of it are
  // dropped.
  EXPECT_EQ(events[3].Text, "Hallo Welt");
  EXPECT_EQ(events[4].What, Action::Toggle);
  EXPECT_EQ(events[4].Physical, Key::ScrollLock);
  EXPECT_EQ(events[5].What, Action::FocusOut);
  EXPECT_EQ(events[6].What, Action::FocusIn);
  EXPECT_EQ(events[6].Tick, 310);
}

// Letter case does not matter in these names, as "Z" and "F12" show, and plain "ctrl" and "alt"
// mean the left keys.
TEST(ScriptTest, KeyNames) {
  const std::vector<std::pair<std::string, Key>> cases = {
      {"a", Key::A},
      {"Z", Key::Z},
      {"0", Key::Digit0},
      {"7", Key::Digit7},
      {"-", Key::Minus},
      {"=", Key::Equals},
      {"[", Key::LeftBracket},
      {";", Key::Semicolon},
      {"'", Key::Apostrophe},
      {",", Key::Comma},
      {".", Key::Period},
      {"/", Key::Slash},
      {"\\", Key::Backslash},
      {"`", Key::Grave},
      {"enter", Key::Enter},
      {"esc", Key::Escape},
      {"space", Key::Space},
      {"tab", Key::Tab},
      {"backspace", Key::Backspace},
      {"up", Key::Up},
      {"down", Key::Down},
      {"left", Key::Left},
      {"right", Key::Right},
      {"kp0", Key::Kp0},
      {"kp5", Key::Kp5},
      {"kp9", Key::Kp9},
      {"kpplus", Key::KpPlus},
      {"kpminus", Key::KpMinus},
      {"kpenter", Key::KpEnter},
      {"f1", Key::F1},
      {"f10", Key::F10},
      {"f11", Key::F11},
      {"F12", Key::F12},
      {"lshift", Key::LeftShift},
      {"rshift", Key::RightShift},
      {"ctrl", Key::LeftCtrl},
      {"alt", Key::LeftAlt},
      {"insert", Key::Insert},
  };
  for (const auto& [name, key] : cases) {
    EXPECT_EQ(KeyByName(name), key) << name;
  }
  // Near misses: function keys run from f1 to f12 without a leading zero, keypad digits stop at 9,
  // "!" is a shifted character and not a key, and "shift" does not say which side.
  for (const std::string bad : {"", "f0", "f13", "f01", "kp10", "!", "ab", "shift", " "}) {
    EXPECT_FALSE(KeyByName(bad)) << "'" << bad << "'";
  }
  // A separate, narrower lookup for keys that switch a state; Insert is one of them, an ordinary
  // letter is not.
  EXPECT_EQ(LockKeyByName("numlock"), Key::NumLock);
  EXPECT_EQ(LockKeyByName("capslock"), Key::CapsLock);
  EXPECT_EQ(LockKeyByName("insert"), Key::Insert);
  EXPECT_FALSE(LockKeyByName("a"));
}

TEST(ScriptTest, BadLinesAreNamedByFileAndLine) {
  // Each pair holds a bad line and its message without the "s.txt:3: " in front. Comments are cut
  // off before the check, so a type action followed only by a comment has no text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x press a", "'x' is not a tick"},
      {"-1 press a", "'-1' is not a tick"},
      {"12a press a", "'12a' is not a tick"},
      {"5", "an action must follow the tick"},
      {"5 jump a", "unknown action 'jump'"},
      {"5 press", "press needs a key"},
      {"5 press shift", "unknown key 'shift'"},
      {"5 press a b", "unexpected 'b' after the key"},
      {"5 toggle a", "'a' is not a lock key"},
      {"5 type", "type needs a text"},
      {"5 type   # only a comment", "type needs a text"},
      {"5 focus", "focus needs 'in' or 'out'"},
      {"5 focus away", "focus needs 'in' or 'out'"},
      {"5 focus in now", "unexpected 'now' after focus"},
  };
  for (const auto& [line, message] : cases) {
    try {
      // The bad line comes third, after a comment and a good line, so the number 3 also proves
      // that comment lines are counted.
      ParseScript("# first line fine\n1 press a\n" + line + "\n9 press b\n", "s.txt");
      // Reached only when the parser accepted the bad line.
      ADD_FAILURE() << line;
    } catch (const ScriptError& error) {
      EXPECT_EQ(std::string(error.what()), "s.txt:3: " + message) << line;
    }
  }
}

// UsKeyFor answers the key to strike and whether Shift goes with it, or nothing when no key gives
// the character.
TEST(ScriptTest, TypedAsciiUsesTheUsKeys) {
  struct Case {
    char Typed;
    Key Physical;
    bool Shifted;
  };
  for (const Case& c :
       {Case{'a', Key::A, false}, Case{'Q', Key::Q, true}, Case{'1', Key::Digit1, false},
        Case{'!', Key::Digit1, true}, Case{')', Key::Digit0, true}, Case{' ', Key::Space, false},
        Case{'?', Key::Slash, true}, Case{'_', Key::Minus, true}, Case{'"', Key::Digit2, true},
        Case{'$', Key::Digit4, true}}) {
    const auto stroke = UsKeyFor(c.Typed);
    // Must hold before the answer is dereferenced below.
    ASSERT_TRUE(stroke) << c.Typed;
    EXPECT_EQ(stroke->Physical, c.Physical) << c.Typed;
    EXPECT_EQ(stroke->Shifted, c.Shifted) << c.Typed;
  }
  // A Tab key exists, but the tab character still has no stroke here.
  EXPECT_FALSE(UsKeyFor('\t'));
  EXPECT_FALSE(UsKeyFor('@'));  // Shift with 2 gives the double quote: "@" is typed without a key
}

// Covers the characters without a stroke too, such as "@", so TypeText has to deliver those bytes
// by another way than a key.
TEST(ScriptTest, EveryPrintableAsciiCharacterIsTypedAsItself) {
  std::string printable;
  // Runs over the 95 characters from 32 to 126; stopping there keeps the counter within even a
  // signed char.
  for (char c = ' '; c <= '~'; ++c) printable += c;
  KeyboardModel keyboard;
  // Set beforehand so that the last check also shows that typing leaves the other flags as they
  // were.
  keyboard.SetFlags(FlagNumLock);
  // In pieces, as the key buffer holds 15 entries.
  std::string typed;
  // 95 characters make six pieces of 15 and one of 5; each piece is read out before the next is
  // typed, so the buffer never has to hold more than it can.
  for (size_t at = 0; at < printable.size(); at += KeyboardModel::BufferCapacity) {
    TypeText(keyboard, printable.substr(at, KeyboardModel::BufferCapacity));
    while (keyboard.HasByte()) typed += static_cast<char>(keyboard.ReadByte());
  }
  EXPECT_EQ(typed, printable);
  EXPECT_EQ(keyboard.Flags(), FlagNumLock);  // no Shift left held
}

// Builds the argument list as main would get it, with the program's name first. The pointers refer
// to the caller's strings, which outlive the parsing.
RunnerOptions Parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"korvanex-headless"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return ParseRunnerOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(RunnerOptionsTest, ReadsEveryOption) {
  const RunnerOptions options =
      Parse({"--seed",    "42",       "--script",   "s.txt",      "--until-tick",  "500",
             "--shot",    "10:a.png", "--shot",     "20:b.png",   "--screen-dump", "30:c.bin",
             "--text-at", "40:d.txt", "--state-at", "50:e.json",  "--speaker-log", "f.txt",
             "--time",    "23:59:58", "--date",     "2024-02-29", "--store",       "g.dat"});
  EXPECT_EQ(options.Seed, 42u);
  EXPECT_EQ(options.Script, std::filesystem::path("s.txt"));
  EXPECT_EQ(options.UntilTick, 500);
  ASSERT_EQ(options.Shots.size(), 2u);
  // Repeated shots keep the order in which they were given.
  EXPECT_EQ(options.Shots[1].Tick, 20);
  EXPECT_EQ(options.Shots[1].File, "b.png");
  EXPECT_EQ(options.ScreenDumps.at(0).Tick, 30);
  EXPECT_EQ(options.TextDumps.at(0).File, "d.txt");
  EXPECT_EQ(options.StateDumps.at(0).Tick, 50);
  EXPECT_EQ(options.SpeakerLog, std::filesystem::path("f.txt"));
  // 23:59:58 is 86398 seconds; in microseconds that is too large for 32 bits, hence the 64-bit
  // start of the sum.
  EXPECT_EQ(options.StartTimeOfDayMicros, (int64_t{23} * 3600 + 59 * 60 + 58) * 1000000);
  EXPECT_EQ(options.Date.Year, 2024);
  EXPECT_EQ(options.Date.Month, 2);
  EXPECT_EQ(options.Date.Day, 29);
  EXPECT_EQ(options.Store, std::filesystem::path("g.dat"));
  // Two shots, one screen dump, one text dump, one state dump and the speaker log; the script and
  // the store are not counted as outputs.
  EXPECT_EQ(options.OutputFiles().size(), 6u);
  // The size stands between the tick and the file name, and these shots go into a list of their
  // own.
  const RunnerOptions vector = Parse({"--vector-shot", "7:3840x2160:v.png"});
  ASSERT_EQ(vector.VectorShots.size(), 1u);
  EXPECT_EQ(vector.VectorShots[0].Tick, 7);
  EXPECT_EQ(vector.VectorShots[0].Width, 3840);
  EXPECT_EQ(vector.VectorShots[0].Height, 2160);
  EXPECT_EQ(vector.OutputFiles(), std::vector<std::filesystem::path>{"v.png"});
}

TEST(RunnerOptionsTest, DefaultsWithoutOptions) {
  const RunnerOptions options = Parse({});
  // The clock starts at noon when no time is given.
  EXPECT_EQ(options.StartTimeOfDayMicros, int64_t{12} * 3600 * 1000000);
  EXPECT_EQ(options.Date.Year, 2026);
  EXPECT_FALSE(options.UntilTick);
  EXPECT_FALSE(options.Store);
  EXPECT_TRUE(options.OutputFiles().empty());
}

TEST(RunnerOptionsTest, BadOptionsAreRefused) {
  // Each entry breaks one rule. The seed must fit 32 bits, so 4294967296 is one too many; picture
  // sizes have a lower and an upper limit, and only a small "x" separates them. Times need two
  // digits per part and no sign, dates must exist in the calendar, so 29 February 2023 fails, and
  // 1899 is too early. An option that holds a single value may not come twice, even with the same
  // value.
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"},
      {"--seed", "x"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--until-tick", "-5"},
      {"--shot", "a.png"},
      {"--shot", "12:"},
      {"--shot", "x:a.png"},
      {"--vector-shot", "5:a.png"},
      {"--vector-shot", "5:1920x1080:"},
      {"--vector-shot", "5:3x3:a.png"},
      {"--vector-shot", "5:20000x1080:a.png"},
      {"--vector-shot", "5:1920X1080:a.png"},
      {"--vector-shot", "-5:1920x1080:a.png"},
      {"--time", "24:00:00"},
      {"--time", "12:60:00"},
      {"--time", "1:00:00"},
      {"--time", "12:00"},
      {"--date", "2023-02-29"},
      {"--date", "2026-13-01"},
      {"--date", "1899-12-31"},
      {"--date", "2026-12-21x"},
      {"--time", "-1:00:00"},
      {"--time", "00:-5:00"},
      {"--time", "00:00:-1"},
      {"--time", "+1:00:00"},
      {"--date", "2026-+1-01"},
      {"stray"},
      {"--seed"},
      {"--seed", "1", "--seed", "2"},
      {"--seed", "1", "--seed", "1"},
      {"--script", "a.txt", "--script", "b.txt"},
      {"--speaker-log", "a.txt", "--speaker-log", "b.txt"},
      {"--store", "a.dat", "--store", "b.dat"},
      {"--until-tick", "5", "--until-tick", "6"},
      {"--time", "12:00:00", "--time", "13:00:00"},
      {"--date", "2026-12-21", "--date", "2026-12-22"},
  };
  for (const auto& arguments : cases) {
    // The arguments joined into one line, so that a failure names the case.
    std::string line;
    for (const auto& argument : arguments) line += argument + " ";
    EXPECT_THROW(Parse(arguments), OptionError) << line;
  }
  // The loop above already showed that this pair throws, so only the wording is checked here.
  try {
    Parse({"--seed", "1", "--seed", "2"});
  } catch (const OptionError& error) {
    EXPECT_EQ(std::string(error.what()), "--seed given more than once");
  }
}

// Outputs tied to a tick are collected in lists, so a repeated option adds an entry where a
// single-valued one would be refused.
TEST(RunnerOptionsTest, TheOutputsAtATickMayBeGivenAgain) {
  const RunnerOptions options =
      Parse({"--shot", "1:a.png", "--shot", "2:b.png", "--screen-dump", "1:a.bin", "--screen-dump",
             "2:b.bin", "--text-at", "1:a.txt", "--text-at", "2:b.txt", "--state-at", "1:a.json",
             "--state-at", "2:b.json"});
  EXPECT_EQ(options.Shots.size(), 2u);
  EXPECT_EQ(options.ScreenDumps.size(), 2u);
  EXPECT_EQ(options.TextDumps.size(), 2u);
  EXPECT_EQ(options.StateDumps.size(), 2u);
}

TEST(ScriptTest, ALineOver4096BytesIsNamedByItsNumber) {
  // "1 type " takes 7 bytes, so the filler brings the line to exactly 4096; the line break is not
  // counted.
  const std::string longest = "1 type " + std::string(4096 - 7, 'a');
  EXPECT_EQ(ParseScript("1 press a\n" + longest + "\n", "s.txt").size(), 2u);
  try {
    ParseScript("1 press a\n\n" + longest + "a\n", "s.txt");
    ADD_FAILURE() << "a line of 4097 bytes was taken";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "s.txt:3: the line is longer than 4096 bytes");
  }
}

}  // namespace
}  // namespace korvanex
