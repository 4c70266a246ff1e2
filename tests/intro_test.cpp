// The program's start and exit: banner, notice, stars, gestures, lock keys, exit codes.
#include "program/intro.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "pc/cp437_shapes.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "program/program.h"
#include "store/checksum.h"
#include "store/store_file.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr uint8_t Face = 2;

// The machine's whole text screen row as characters.
std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= TextScreen::Columns; ++column) {
    text += static_cast<char>(Text().Cell(column, row).Character);
  }
  return text;
}

// The notice row as it stands before the first scroll, or with the window at `position`.
std::string NoticeRow(int position) {
  if (position == 0) return std::string(NoticeText.substr(0, 15)) + std::string(65, ' ');
  const std::string twice = std::string(NoticeText) + std::string(NoticeText);
  return twice.substr(position - 1, 79) + " ";
}

class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    AttachHost(host_);
  }
  void TearDown() override {
    DetachHost();
    ResetAllState();
  }

  VirtualHost host_;
};

TEST_F(IntroTest, NoticeIsExactly107CharactersNamingTheGameAndItsLicence) {
  EXPECT_EQ(NoticeText.size(), 107u);
  EXPECT_NE(NoticeText.find("Korvanex"), std::string_view::npos);
  EXPECT_NE(NoticeText.find("1.0"), std::string_view::npos);
  // The game is MIT-licensed: the notice allows what the licence allows, and forbids nothing.
  EXPECT_NE(NoticeText.find("MIT-Lizenz"), std::string_view::npos);
  EXPECT_NE(NoticeText.find("Ver\x84ndern"), std::string_view::npos);  // code page 437
  EXPECT_EQ(NoticeText.find("verboten"), std::string_view::npos);
}

TEST_F(IntroTest, BlockLettersFollowTheShapeBitsInRandomBrightColours) {
  // Two characters of a small table of our own: a diagonal and its mirror.
  const auto shapeOf = [](uint8_t c) {
    GlyphRows rows{};
    for (int r = 0; r < 8; ++r) rows[r] = static_cast<uint8_t>(c == 'A' ? 0x80 >> r : 0x01 << r);
    return rows;
  };
  GotoXY(1, 1);
  DrawBlockLettersFrom("AB", shapeOf);
  std::map<int, int> colours;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 16; ++column) {
      const TextCell& cell = Text().Cell(column, row);
      const bool set = column <= 8 ? column == row : column - 8 == 9 - row;
      EXPECT_EQ(cell.Character, set ? Face : ' ') << column << "," << row;
      EXPECT_GE(cell.Attribute, 11);
      EXPECT_LE(cell.Attribute, 15);
      ++colours[cell.Attribute];
    }
    EXPECT_EQ(Text().Cell(17, row).Character, ' ');
  }
  EXPECT_EQ(colours.size(), 5u);  // all of 11..15 turn up
  EXPECT_EQ(Text().CursorColumn(), 1);
  EXPECT_EQ(Text().CursorRow(), 9);
  EXPECT_EQ(Text().Attribute(), 7);
}

TEST_F(IntroTest, BannerIsDrawnFromTheMachineShapes) {
  DrawIntroScreen();
  const std::string_view lines[] = {BannerTop, BannerTitle, BannerBottom};
  int faces = 0;
  for (int line = 0; line < 3; ++line) {
    for (int c = 0; c < 9; ++c) {
      const auto& shape = Cp437Shapes()[static_cast<uint8_t>(lines[line][c])];
      for (int r = 0; r < 8; ++r) {
        for (int bit = 7; bit >= 0; --bit) {
          const int column = c * 8 + (7 - bit) + 1;
          const int row = line * 8 + r + 1;
          const TextCell& cell = Text().Cell(column, row);
          const bool set = (shape[r] >> bit) & 1;
          EXPECT_EQ(cell.Character, set ? Face : ' ') << column << "," << row;
          EXPECT_GE(cell.Attribute, 11);
          EXPECT_LE(cell.Attribute, 15);
          faces += set && line == 1;
        }
      }
    }
  }
  EXPECT_GT(faces, 100);  // "Korvanex" in faces is a lot of them
  EXPECT_EQ(Text().CursorRow(), 25);
}

TEST_F(IntroTest, IntroScreenFillsRowsOneTo24AndStartsTheNotice) {
  DrawIntroScreen();
  EXPECT_EQ(RowText(25), NoticeRow(0));
  for (int column = 1; column <= 15; ++column) EXPECT_EQ(Text().Cell(column, 25).Attribute, 15);
  EXPECT_EQ(Text().Attribute(), 7);
  // Each banner line starts with a blank character: eight blank columns on the left.
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(RowText(row).substr(0, 8), std::string(8, ' ')) << row;
    EXPECT_EQ(RowText(row).substr(72), std::string(8, ' ')) << row;
  }
}

TEST_F(IntroTest, NoticeScrollsAfter35PassesOneCharacterEvery9AndWrapsAfter105) {
  // Passes done -> the window's first position (0: not scrolled yet).
  const std::map<int, int> expected = {{1, 0},     {35, 0},  {36, 1},    {44, 1},
                                       {45, 2},    {54, 3},  {963, 104}, {972, 105},
                                       {980, 105}, {981, 1}, {990, 2}};
  DrawIntroScreen();
  IntroCounters counters;
  for (int pass = 1; pass <= 990; ++pass) {
    IntroPass(counters);
    if (const auto it = expected.find(pass); it != expected.end()) {
      EXPECT_EQ(RowText(25), NoticeRow(it->second)) << "after pass " << pass;
    }
    EXPECT_NE(counters.ScrollPosition, 107);
  }
  EXPECT_EQ(host_.NowMicros(), 990 * 30000);  // each pass waits 30 ms
}

TEST_F(IntroTest, StarsEatTheLettersButNeverRow24OrTheNotice) {
  DrawIntroScreen();
  const std::string row24 = RowText(24);
  const auto countFaces = [] {
    int faces = 0;
    for (int row = 1; row <= 23; ++row) faces += std::ranges::count(RowText(row), char{Face});
    return faces;
  };
  const int facesBefore = countFaces();
  IntroCounters counters;
  for (int pass = 0; pass < 3000; ++pass) IntroPass(counters);
  EXPECT_EQ(counters.StarRange, 300);
  EXPECT_EQ(RowText(24), row24);
  EXPECT_EQ(RowText(25).back(), ' ');
  std::map<uint8_t, int> seen;
  for (int row = 1; row <= 23; ++row) {
    for (const char c : RowText(row)) ++seen[static_cast<uint8_t>(c)];
  }
  for (const auto& [character, count] : seen) {
    EXPECT_TRUE(character == Face || character == ' ' || character == 250 || character == 249 ||
                character == 9 || character == 248)
        << int{character};
  }
  EXPECT_GT(seen[250], 0);
  EXPECT_LT(countFaces(), facesBefore / 2);
}

TEST_F(IntroTest, EachStarDrawsItsColumnThenItsRowThenItsKind) {
  // On a screen of letters, every pass leaves its star where the draws say, in the order column,
  // row, kind; the kind's range is the star range as the pass finds it.
  const uint32_t seed = 4711;
  constexpr int Passes = 30;  // before the notice first scrolls, so only stars are drawn
  std::map<std::pair<int, int>, uint8_t> expected;
  Randomize(seed);
  for (int pass = 0; pass < Passes; ++pass) {
    const int column = static_cast<int>(Random(80)) + 1;
    const int row = static_cast<int>(Random(23)) + 1;
    const uint32_t k = Random(1434 - pass);
    uint8_t star = 0;  // 0: nothing written
    if (k <= 1)
      star = 250;
    else if (k == 2)
      star = 249;
    else if (k == 3)
      star = 9;
    else if (k == 4)
      star = 248;
    else if (k <= 200)
      star = ' ';
    if (star != 0) expected[{column, row}] = star;
  }
  for (int row = 1; row <= 23; ++row) {
    GotoXY(1, row);
    WriteText(std::string(80, 'X'));
  }
  Randomize(seed);
  IntroCounters counters;
  for (int pass = 0; pass < Passes; ++pass) IntroPass(counters);
  EXPECT_EQ(counters.StarRange, 1434 - Passes);
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const auto it = expected.find({column, row});
      EXPECT_EQ(Text().Cell(column, row).Character, it == expected.end() ? 'X' : it->second)
          << column << "," << row;
    }
  }
}

// Whole runs of the program on the virtual platform.
class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  // Runs the program to its end; a run still going at tick 2000 fails the test.
  static int RunToEnd(VirtualHost& host) {
    host.StopAtTick(2000);
    try {
      return RunProgram(host);
    } catch (const HeadlessStop&) {
      ADD_FAILURE() << "the program was still running at tick 2000";
      return -1;
    }
  }

  // Records the virtual time of the first wait once graphics are on (the title screen's first).
  static void RecordFirstGraphicsWait(VirtualHost& host, int64_t& micros) {
    micros = -1;
    host.OnWait([&host, &micros](int64_t) {
      if (micros < 0 && GraphicsActive()) micros = host.NowMicros();
    });
  }
};

TEST_F(ProgramRunTest, KeyDuringTheBannerEndsTheIntroAfterOnePass) {
  VirtualHost host;
  int64_t titleStart = 0;
  RecordFirstGraphicsWait(host, titleStart);
  bool cursorShownInTheIntro = false;
  host.OnWait([&cursorShownInTheIntro](int64_t) {
    if (!GraphicsActive()) cursorShownInTheIntro |= Text().CursorVisible();
  });
  host.PressAt(0, Key::A);
  host.PressAt(20, Key::Escape);  // leaves the title screen
  EXPECT_EQ(RunToEnd(host), 0);
  EXPECT_FALSE(cursorShownInTheIntro);
  EXPECT_EQ(titleStart, 30000);
  EXPECT_EQ(RowText(25), NoticeRow(0));
  EXPECT_TRUE(Text().CursorVisible());
  EXPECT_FALSE(GraphicsActive());
  EXPECT_TRUE(host.ExitMessages().empty());
}

TEST_F(ProgramRunTest, KeyAtTick100EndsTheIntroThere) {
  VirtualHost host;
  int64_t titleStart = 0;
  RecordFirstGraphicsWait(host, titleStart);
  host.PressAt(100, Key::Space);
  host.PressAt(120, Key::Escape);
  EXPECT_EQ(RunToEnd(host), 0);
  EXPECT_GE(titleStart, host.TickStartMicros(100));
  EXPECT_LT(titleStart, host.TickStartMicros(100) + 30000);
}

TEST_F(ProgramRunTest, LockKeysAreForcedAndRestoredAtExit) {
  struct Case {
    std::vector<Key> Toggled;  // lock keys switched on before the intro ends
    std::vector<Key> Held;     // keys held as the intro ends and let go after it
    uint8_t SavedBits;
  };
  const std::vector<Case> cases = {
      {{}, {}, 0},
      {{Key::NumLock}, {}, FlagNumLock},
      {{Key::CapsLock, Key::Insert}, {}, FlagCapsLock | FlagInsert},
      {{Key::ScrollLock, Key::CapsLock}, {}, FlagCapsLock},
      {{Key::ScrollLock, Key::NumLock, Key::CapsLock, Key::Insert},
       {Key::LeftAlt},
       FlagNumLock | FlagCapsLock | FlagInsert},
  };
  for (const Case& c : cases) {
    ResetAllState();
    VirtualHost host;
    uint8_t flagsOnTitleScreen = 0;
    host.OnWait([&flagsOnTitleScreen](int64_t) {
      if (GraphicsActive()) flagsOnTitleScreen = KeyFlags();
    });
    for (const Key key : c.Toggled) host.ToggleAt(0, key);
    for (const Key key : c.Held) host.DownAt(1, key);
    host.PressAt(5, Key::A);
    for (const Key key : c.Held) host.UpAt(10, key);
    host.PressAt(20, Key::Escape);
    EXPECT_EQ(RunToEnd(host), 0);
    EXPECT_EQ(SavedLockBits, c.SavedBits);
    // While graphics are on, Num Lock is on and Caps Lock off.
    EXPECT_EQ(flagsOnTitleScreen & (FlagNumLock | FlagCapsLock), FlagNumLock);
    // Only the saved lock bits stay: Scroll Lock and every other bit are gone.
    EXPECT_EQ(KeyFlags(), c.SavedBits);
  }
}

TEST_F(ProgramRunTest, ExitClearsTheBitsOfKeysStillHeld) {
  VirtualHost host;
  host.ToggleAt(0, Key::Insert);
  host.PressAt(5, Key::A);
  host.DownAt(20, Key::RightShift);
  host.PressAt(21, Key::Escape);
  EXPECT_EQ(RunToEnd(host), 0);
  EXPECT_EQ(KeyFlags(), FlagInsert);
}

TEST_F(ProgramRunTest, OneShiftLoadsTheDefaultTableIntoMemory) {
  for (const Key shift : {Key::LeftShift, Key::RightShift}) {
    for (const bool held : {false, true}) {
      ResetAllState();
      VirtualHost host;
      // The table in memory differs from the defaults until the gesture is read.
      host.OnWait([](int64_t tick) {
        if (tick == 0) Stored.Entries[0].Points = 7;
      });
      if (held) host.DownAt(1, shift);
      host.PressAt(5, Key::A);
      if (held) host.UpAt(10, shift);
      host.PressAt(20, Key::Escape);
      EXPECT_EQ(RunToEnd(host), 0);
      EXPECT_EQ(Stored.Entries[0].Points, held ? 12000 : 7);
    }
  }
}

TEST_F(ProgramRunTest, CtrlHeldLeavesThroughTheNormalExitWithoutATitleScreen) {
  VirtualHost host;
  int64_t titleStart = 0;
  RecordFirstGraphicsWait(host, titleStart);
  host.DownAt(1, Key::LeftCtrl);
  host.PressAt(5, Key::A);
  EXPECT_EQ(RunToEnd(host), 0);
  EXPECT_EQ(titleStart, -1);
  EXPECT_FALSE(GraphicsActive());
  EXPECT_TRUE(Text().CursorVisible());
  EXPECT_EQ(SpeakerFrequency(), 0);
}

TEST_F(ProgramRunTest, GraphicsStartWithLevelsAndScoresAtZero) {
  VirtualHost host;
  PerPlayer<int16_t> levels{-1, -1};
  PerPlayer<uint16_t> scores{1, 1};
  host.OnWait([&](int64_t) {
    if (!GraphicsActive()) {
      Game.Level = {5, 6};
      Game.Score = {100, 200};
    } else if (levels[0] < 0) {
      levels = Game.Level;
      scores = Game.Score;
    }
  });
  host.PressAt(5, Key::A);
  host.PressAt(20, Key::Escape);
  EXPECT_EQ(RunToEnd(host), 0);
  EXPECT_EQ(levels, (PerPlayer<int16_t>{0, 0}));
  EXPECT_EQ(scores, (PerPlayer<uint16_t>{0, 0}));
}

TEST_F(ProgramRunTest, NoGraphicsEndsWithVgaFehltAndCode1) {
  VirtualHost::Options options;
  options.GraphicsAvailable = false;
  VirtualHost host(options);
  host.ToggleAt(0, Key::CapsLock);
  host.PressAt(5, Key::A);
  EXPECT_EQ(RunProgram(host), 1);
  ASSERT_EQ(host.ExitMessages().size(), 1u);
  EXPECT_EQ(host.ExitMessages()[0], "VGA fehlt !");
  EXPECT_FALSE(GraphicsActive());
  EXPECT_EQ(KeyFlags(), FlagCapsLock);  // lock keys back as they were
  EXPECT_TRUE(Text().CursorVisible());
}

// The start-up gestures against a store file whose table is not the default one.
class StartGestureStoreTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvanex-intro-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    store_ = folder_ / "highscores.dat";
  }
  void TearDown() override {
    SetStoreFilePath({});
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
    ProgramRunTest::TearDown();
  }

  // A store file with 11111 points on place 1, its checksum matching or not.
  void WriteEditedStoreFile(bool matching) const {
    StoredBlock block = InitialStoredBlock();
    block.Entries[0].Points = 11111;
    block.Checksum = StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, block);
    if (!matching) block.Checksum += 1;
    ASSERT_TRUE(WriteWholeStoreFile(store_, block));
  }

  uint16_t FirstPointsInFile() const {
    const StoreFileView view = ReadStoreFile(store_);
    return view.Block ? StoredBlock::FromBytes(*view.Block).Entries[0].Points : 0;
  }

  std::filesystem::path folder_;
  std::filesystem::path store_;
};

TEST_F(StartGestureStoreTest, GesturesDecideBetweenCheckResetAndSeal) {
  struct Case {
    std::vector<Key> Held;
    bool Matching;
    int Exit;
    uint16_t FilePoints;  // place 1 in the file after the run
  };
  const std::vector<Case> cases = {
      {{}, true, 0, 11111},
      {{Key::LeftShift}, true, 1, 11111},
      {{Key::RightShift}, true, 1, 11111},
      {{Key::LeftShift, Key::RightShift}, true, 1, 11111},
      {{Key::LeftShift, Key::RightShift, Key::LeftCtrl}, true, 0, 12000},
      {{}, false, 1, 11111},
      {{Key::LeftShift, Key::RightShift, Key::LeftCtrl}, false, 0, 12000},
  };
  for (const Case& c : cases) {
    ResetAllState();
    WriteEditedStoreFile(c.Matching);
    SetStoreFilePath(store_);
    VirtualHost host;
    for (const Key key : c.Held) host.DownAt(1, key);
    host.PressAt(5, Key::A);
    for (const Key key : c.Held) host.UpAt(10, key);
    host.PressAt(20, Key::Escape);
    const std::string label =
        std::to_string(c.Held.size()) + " held, matching " + std::to_string(c.Matching);
    EXPECT_EQ(RunToEnd(host), c.Exit) << label;
    EXPECT_EQ(FirstPointsInFile(), c.FilePoints) << label;
    if (c.Exit == 1) {
      EXPECT_EQ(host.ExitMessages(), std::vector<std::string>{"Datei zerst\xC3\xB6rt!"}) << label;
      EXPECT_EQ(RowText(1).substr(0, 16), "Datei zerst\x94rt! ") << label;
      EXPECT_EQ(RowText(3), std::string(80, ' ')) << label;  // the screen was cleared first
      EXPECT_TRUE(Text().CursorVisible()) << label;
      EXPECT_FALSE(GraphicsActive()) << label;
    } else {
      EXPECT_TRUE(host.ExitMessages().empty()) << label;
    }
  }
}

TEST_F(StartGestureStoreTest, ExitWritesTheBlockOnlyWhenItChanged) {
  for (const bool changed : {false, true}) {
    ResetAllState();
    WriteEditedStoreFile(true);
    const StoreFileView before = ReadStoreFile(store_);
    SetStoreFilePath(store_);
    VirtualHost host;
    // A change on the title screen, as a new setting or high score makes it.
    host.OnWait([changed](int64_t) {
      if (!GraphicsActive()) return;
      Stored.Entries[1].Points = 9999;
      Game.BlockChanged = changed;
    });
    host.PressAt(5, Key::A);
    host.PressAt(20, Key::Escape);
    EXPECT_EQ(RunToEnd(host), 0);
    const StoreFileView after = ReadStoreFile(store_);
    ASSERT_TRUE(after.Block);
    if (changed) {
      EXPECT_EQ(StoredBlock::FromBytes(*after.Block).Entries[1].Points, 9999);
      // The sealed block passes the next start's check.
      ResetAllState();
      SetStoreFilePath(store_);
      VirtualHost next;
      next.PressAt(5, Key::A);
      next.PressAt(20, Key::Escape);
      EXPECT_EQ(RunToEnd(next), 0);
    } else {
      EXPECT_EQ(*after.Block, *before.Block);
    }
  }
}

}  // namespace
}  // namespace korvanex
