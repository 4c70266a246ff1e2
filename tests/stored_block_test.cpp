// The stored block: byte layout, default table, checksum, and the check against the store file.
#include "store/stored_block.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "child_process_support.h"
#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "program/program.h"
#include "program_run_support.h"
#include "store/checksum.h"
#include "store/store_file.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ModificationTime;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::SetModificationTime;
using testing::WriteBytes;

constexpr char WriteProtectedLine[] = "Highscore verloren da Schreibschutz";

// A store test: fresh state, a scratch folder holding the store file, a virtual host for the lines.
class StoredBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    AttachHost(host_);
    file_ = folder_ / "korvanex" / StoreFileName;
    SetStoreFilePath(file_);
  }
  void TearDown() override {
    SetStoreFilePath({});
    DetachHost();
    ResetAllState();
  }
  // A new run: the program starts again and looks at the store file afresh.
  void NewRun() {
    ResetAllState();
    SetStoreFilePath(file_);
  }
  bool WroteProtectedLine() const {
    for (const auto& line : host_.ExitMessages()) {
      if (line.find(WriteProtectedLine) != std::string::npos) return true;
    }
    return false;
  }

  ScratchFolder folder_;
  std::filesystem::path file_;
  VirtualHost host_;
};

TEST(StoredBlockLayout, FieldsSitAtTheirOffsetsLittleEndian) {
  StoredBlock block;
  block.Entries[0].NameLength = 3;
  block.Entries[0].Name = {'A', 'b', 'c', 'x', 'y', 'z', 1, 2, 3, 4};
  block.Entries[0].Points = 0x1234;
  block.Entries[0].LevelMark = 69;
  block.Entries[0].Day = 21;
  block.Entries[0].Month = 12;
  block.Entries[0].Year = 126;
  block.Entries[19].Points = 0xBEEF;
  block.SoundLevel = 2;
  block.Checksum = 0x11223344;
  block.GameMode = 1;
  const auto bytes = block.ToBytes();
  EXPECT_EQ(bytes[0], 0x03);
  EXPECT_EQ(bytes[1], 0xF4);
  EXPECT_EQ(bytes[2], 0xAD);
  EXPECT_EQ(bytes[3], 0x91);
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes[5], 'A');
  EXPECT_EQ(bytes[14], 4);  // leftover bytes of the name are kept
  EXPECT_EQ(bytes[15], 0x34);
  EXPECT_EQ(bytes[16], 0x12);
  EXPECT_EQ(bytes[17], 69);
  EXPECT_EQ(bytes[18], 21);
  EXPECT_EQ(bytes[19], 12);
  EXPECT_EQ(bytes[20], 126);
  EXPECT_EQ(bytes[4 + 19 * 17 + 11], 0xEF);
  EXPECT_EQ(bytes[4 + 19 * 17 + 12], 0xBE);
  EXPECT_EQ(bytes[344], 2);
  EXPECT_EQ(bytes[345], 0x44);
  EXPECT_EQ(bytes[346], 0x33);
  EXPECT_EQ(bytes[347], 0x22);
  EXPECT_EQ(bytes[348], 0x11);
  EXPECT_EQ(bytes[349], 1);
}

TEST(StoredBlockLayout, EveryByteSurvivesTheRoundTrip) {
  Randomize(77);
  for (int round = 0; round < 20; ++round) {
    std::array<uint8_t, StoredBlockSize> bytes{};
    for (auto& b : bytes) b = static_cast<uint8_t>(Random(256));
    EXPECT_EQ(StoredBlock::FromBytes(bytes).ToBytes(), bytes);
  }
}

TEST(StoredBlockDefaults, TheDefaultTable) {
  const StoredBlock block = InitialStoredBlock();
  const std::array<uint16_t, 20> points = {12000, 10000, 9000, 8500, 8000, 7500, 7000,
                                           6500,  6000,  5500, 5000, 4500, 4000, 3500,
                                           3000,  2500,  2000, 1500, 1000, 500};
  for (int i = 0; i < 20; ++i) {
    const HighScoreEntry& entry = block.Entries[i];
    EXPECT_EQ(entry.Points, points[i]);
    EXPECT_EQ(entry.NameLength, 4);
    EXPECT_EQ(std::string(entry.Name.begin(), entry.Name.begin() + 4), "Boss");
    EXPECT_EQ(entry.LevelMark, 1);
    EXPECT_EQ(entry.Day, 1);
    EXPECT_EQ(entry.Month, 11);
    EXPECT_EQ(entry.Year, 94);
  }
  EXPECT_EQ(block.Marker, StoredBlockMarker);
  EXPECT_EQ(block.SoundLevel, 3);
  EXPECT_EQ(block.GameMode, 3);
  // The checksum is the one of a store file made from it.
  const auto file = StoreFileBytes(block);
  EXPECT_EQ(block.Checksum,
            StoredBlockChecksum(file.size(), std::span(file).first(50), NoticeText, block));
}

TEST(StoredBlockDefaults, ResetKeepsSettingsChecksumAndLeftoverNameBytes) {
  ResetAllState();
  Stored.Entries[3].NameLength = 10;
  Stored.Entries[3].Name = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'};
  Stored.Entries[3].Points = 1;
  Stored.SoundLevel = 1;
  Stored.GameMode = 0;
  Stored.Checksum = 42;
  ResetHighScores();
  EXPECT_EQ(Stored.Entries[3].NameLength, 4);
  EXPECT_EQ(Stored.Entries[3].Name,
            (std::array<uint8_t, 10>{'B', 'o', 's', 's', 'E', 'F', 'G', 'H', 'I', 'J'}));
  EXPECT_EQ(Stored.Entries[3].Points, 8500);
  EXPECT_EQ(Stored.SoundLevel, 1);
  EXPECT_EQ(Stored.GameMode, 0);
  EXPECT_EQ(Stored.Checksum, 42u);
  ResetAllState();
}

TEST(StoredBlockChecksumTest, SumsLengthHeadNoticeAndTheCoveredFields) {
  StoredBlock block;
  for (auto& entry : block.Entries) entry = HighScoreEntry{};
  const std::vector<uint8_t> head = {0x01, 0x02, 0xFF, 0xFF, 0x05};  // two whole words and a byte
  EXPECT_EQ(StoredBlockChecksum(9, head, "", block), 4u + 0x0201 + 0xFFFF);
  EXPECT_EQ(StoredBlockChecksum(0, {}, "abcde", block), uint32_t{'a' + 'c' + 'e'});
  block.Entries[0].NameLength = 3;
  block.Entries[0].Name = {'x', 'y', 'z', 'q'};
  block.Entries[0].Points = 1000;
  block.Entries[0].Day = 7;
  block.Entries[5].NameLength = 10;
  block.Entries[5].Name = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  block.Entries[9].NameLength = 200;  // never read past the ten name bytes
  block.Entries[9].Name = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  block.Entries[9].LevelMark = 99;
  block.Entries[9].Month = 99;
  block.Entries[9].Year = 99;
  block.SoundLevel = 99;
  block.GameMode = 99;
  EXPECT_EQ(StoredBlockChecksum(0, {}, "", block),
            uint32_t{'x' + 'z' + 1000 + 7} + (1 + 3 + 5 + 7 + 9) + 5);
  // The sum wraps at 32 bits.
  std::vector<uint8_t> ones(50, 0xFF);
  EXPECT_EQ(StoredBlockChecksum(uint64_t{0x1FFFFFFFE}, ones, "", block),
            uint32_t(0xFFFFFFFFu + 25u * 0xFFFFu + ('x' + 'z' + 1000 + 7) + 25 + 5));
}

// An outside-made store file over 4 KB whose block ends just before the bytes F4 AD 91: a game
// mode of 3 written into the block forms a second marker with them, in a later 4 KB stretch of
// the search from the end. The next start must still take the block the program wrote.
TEST_F(StoredBlockTest, TheBlocksOwnBytesFormingAMarkerAfterAWrite) {
  constexpr size_t Length = 5000;
  constexpr size_t BlockAt = 700;  // the marker 349 bytes on lies in the last 4096 bytes
  static_assert(BlockAt < Length - 4096 && BlockAt + 349 >= Length - 4096);
  std::vector<uint8_t> bytes(Length);
  for (size_t i = 0; i < Length; ++i) bytes[i] = static_cast<uint8_t>(i % 251 == 3 ? 0 : i % 251);
  StoredBlock block = InitialStoredBlock();
  block.GameMode = 2;
  const std::array<uint8_t, 3> tail = {0xF4, 0xAD, 0x91};
  std::copy(tail.begin(), tail.end(), bytes.begin() + BlockAt + StoredBlockSize);
  block.Checksum =
      StoredBlockChecksum(Length, std::span(bytes).first(StoreFileHeadSize), NoticeText, block);
  const auto blockBytes = block.ToBytes();
  std::copy(blockBytes.begin(), blockBytes.end(), bytes.begin() + BlockAt);
  std::filesystem::create_directories(file_.parent_path());
  WriteBytes(file_, bytes);
  SetModificationTime(file_, 1000000000);

  ASSERT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(ReadStoreFile(file_).MarkerPosition, BlockAt);
  Stored.GameMode = 3;
  Stored.Entries[0].Points = 15000;
  ASSERT_TRUE(CheckStoredBlock(true));
  EXPECT_FALSE(WroteProtectedLine());
  const auto written = ReadBytes(file_);
  ASSERT_EQ(written.size(), Length);
  // Only the block changed, and the file kept its date.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + BlockAt, written.begin()));
  EXPECT_TRUE(std::equal(bytes.begin() + BlockAt + StoredBlockSize, bytes.end(),
                         written.begin() + BlockAt + StoredBlockSize));
  EXPECT_EQ(ModificationTime(file_), int64_t{1000000000} * 1000000000);
  ASSERT_EQ(written[BlockAt + 349], 3);  // the second marker is there

  NewRun();
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(ReadStoreFile(file_).MarkerPosition, BlockAt);
  EXPECT_EQ(Stored.GameMode, 3);
  EXPECT_EQ(Stored.Entries[0].Points, 15000);
}

// Which bytes of a store file the check covers: a change there stops the next start.
TEST_F(StoredBlockTest, ChangedBytesOfTheStoreFile) {
  ASSERT_TRUE(CheckStoredBlock(false));  // makes the store file
  const auto original = ReadBytes(file_);
  ASSERT_EQ(original.size(), 400u);
  struct Case {
    const char* what;
    int offset;  // in the store file
    int delta;
    bool passes;
  };
  const int entry = 50 + 4 + 2 * 17;  // place 3
  const std::vector<Case> cases = {
      {"head byte 0", 0, 1, false},
      {"head byte 49", 49, 1, false},
      {"marker", 50, 1, true},            // the built-in block stands in, and it is the same
      {"name length", entry, -2, false},  // 4 -> 2 drops the third character
      {"first name character", entry + 1, 1, false},
      {"second name character", entry + 2, 1, true},
      {"third name character", entry + 3, 1, false},
      {"byte beyond the name", entry + 6, 1, true},
      {"points low byte", entry + 11, 1, false},
      {"points high byte", entry + 12, 1, false},
      {"level mark", entry + 13, 1, true},
      {"day", entry + 14, 1, false},
      {"month", entry + 15, 1, true},
      {"year", entry + 16, 1, true},
      {"sound level", 50 + 344, 1, true},
      {"checksum", 50 + 345, 1, false},
      {"game mode", 50 + 349, 1, true},
  };
  for (const Case& c : cases) {
    auto bytes = original;
    bytes[c.offset] = static_cast<uint8_t>(bytes[c.offset] + c.delta);
    WriteBytes(file_, bytes);
    NewRun();
    EXPECT_EQ(CheckStoredBlock(false), c.passes) << c.what;
  }
  // The length counts in whole words: one more byte changes nothing, one more word does.
  auto longer = original;
  longer.push_back(0);
  WriteBytes(file_, longer);
  NewRun();
  EXPECT_TRUE(CheckStoredBlock(false));
  longer.push_back(0);
  WriteBytes(file_, longer);
  NewRun();
  EXPECT_FALSE(CheckStoredBlock(false));
}

TEST_F(StoredBlockTest, AFirstStartMakesTheStoreFileAndLoadsIt) {
  EXPECT_TRUE(CheckStoredBlock(false));
  const auto bytes = ReadBytes(file_);
  const auto expected = StoreFileBytes(InitialStoredBlock());
  EXPECT_EQ(bytes, std::vector<uint8_t>(expected.begin(), expected.end()));
  const auto& head = StoreFileHead();
  EXPECT_EQ(std::string(head.begin(), head.begin() + 8), "Korvanex");
  EXPECT_EQ(Stored, InitialStoredBlock());
  EXPECT_FALSE(WroteProtectedLine());
}

// A run that cannot get past the intro (no display) leaves a missing store file, and the folders
// it would lie in, unmade; the next run that can makes them.
TEST_F(StoredBlockTest, AFirstStartWithoutMakingTheFileWritesNothing) {
  SetFirstStartMakesStoreFile(false);
  EXPECT_TRUE(CheckStoredBlock(false));
  SetFirstStartMakesStoreFile(true);
  EXPECT_FALSE(std::filesystem::exists(file_.parent_path()));
  EXPECT_EQ(Stored, InitialStoredBlock());
  EXPECT_FALSE(WroteProtectedLine());
  NewRun();
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(ReadBytes(file_).size(), static_cast<size_t>(StoreFileSize));
}

TEST_F(StoredBlockTest, TheRunStartsWithTheBlockTheStoreFileHolds) {
  StoredBlock block = InitialStoredBlock();
  block.Entries[0].Points = 30000;
  block.SoundLevel = 1;
  block.GameMode = 2;
  block.Checksum = StoredBlockChecksum(400, StoreFileHead(), NoticeText, block);
  const auto bytes = StoreFileBytes(block);
  std::filesystem::create_directories(file_.parent_path());
  WriteBytes(file_, {bytes.begin(), bytes.end()});
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(Stored, block);
}

// Store files sealed with the notice of the first release still pass; the next write seals them
// with today's notice. A file sealed with any other text fails.
TEST_F(StoredBlockTest, AFileSealedWithTheFormerNoticeIsAcceptedAndResealed) {
  ASSERT_EQ(FormerNoticeText.size(), 107u);
  ASSERT_NE(FormerNoticeText, NoticeText);
  StoredBlock block = InitialStoredBlock();
  block.Entries[0].Points = 30000;
  const auto writeSealedWith = [&](std::string_view notice) {
    block.Checksum = StoredBlockChecksum(400, StoreFileHead(), notice, block);
    const auto bytes = StoreFileBytes(block);
    std::filesystem::create_directories(file_.parent_path());
    WriteBytes(file_, {bytes.begin(), bytes.end()});
  };
  writeSealedWith(std::string(107, 'x'));
  NewRun();
  EXPECT_FALSE(CheckStoredBlock(false));

  writeSealedWith(FormerNoticeText);
  NewRun();
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(Stored, block);
  // Unchanged, the file stays as it is.
  NewRun();
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(StoredBlock::FromBytes(*ReadStoreFile(file_).Block).Checksum, block.Checksum);

  Stored.Entries[1].Points = 20000;
  ASSERT_TRUE(CheckStoredBlock(true));
  const StoredBlock written = StoredBlock::FromBytes(*ReadStoreFile(file_).Block);
  EXPECT_EQ(written.Entries[1].Points, 20000);
  EXPECT_EQ(written.Checksum, StoredBlockChecksum(400, StoreFileHead(), NoticeText, written));
  EXPECT_NE(written.Checksum, StoredBlockChecksum(400, StoreFileHead(), FormerNoticeText, written));
  NewRun();
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(Stored.Entries[1].Points, 20000);
}

TEST_F(StoredBlockTest, UnknownSettingsFallBackToTheFirstBuiltOnes) {
  StoredBlock block = InitialStoredBlock();
  block.SoundLevel = 200;
  block.GameMode = 4;
  const auto bytes = StoreFileBytes(block);
  std::filesystem::create_directories(file_.parent_path());
  WriteBytes(file_, {bytes.begin(), bytes.end()});
  EXPECT_TRUE(CheckStoredBlock(false));  // the settings are not covered
  EXPECT_EQ(Stored.SoundLevel, 3);
  EXPECT_EQ(Stored.GameMode, 3);
}

TEST_F(StoredBlockTest, SealingPatchesInPlaceKeepingDateAndTime) {
  ASSERT_TRUE(CheckStoredBlock(false));
  SetModificationTime(file_, 1000000000);
  const int64_t before = ModificationTime(file_);
  Stored.Entries[0].Points = 23456;
  Stored.GameMode = 0;
  ASSERT_TRUE(CheckStoredBlock(true));
  EXPECT_EQ(ModificationTime(file_), before);
  EXPECT_EQ(ReadBytes(file_).size(), 400u);
  const StoredBlock sealed = Stored;
  NewRun();
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(Stored, sealed);
  EXPECT_EQ(Stored.Entries[0].Points, 23456);
  EXPECT_FALSE(WroteProtectedLine());
}

TEST_F(StoredBlockTest, OneShiftLoadsTheDefaultsAndThenChecksThem) {
  ASSERT_TRUE(CheckStoredBlock(false));
  Stored.Entries[4].Points = 8100;
  ASSERT_TRUE(CheckStoredBlock(true));

  NewRun();
  ResetHighScores();                      // a Shift key held as the intro ends
  EXPECT_FALSE(CheckStoredBlock(false));  // the stored table was not the default one
  EXPECT_EQ(Stored.Entries[4].Points, 8000);

  NewRun();
  ResetHighScores();
  ASSERT_TRUE(CheckStoredBlock(true));  // both Shifts and Ctrl: the defaults are sealed
  NewRun();
  ResetHighScores();
  EXPECT_TRUE(CheckStoredBlock(false));  // now the table is the default one
}

// Whatever the store file holds, the check either refuses or passes with the documented fallback,
// and the reset gesture always makes it good again.
TEST_F(StoredBlockTest, BadStoreFilesAndTheResetGesture) {
  Randomize(4242);
  std::vector<uint8_t> randomBytes(400);
  for (auto& b : randomBytes) b = static_cast<uint8_t>(Random(256));
  const auto good = StoreFileBytes(InitialStoredBlock());
  std::vector<uint8_t> cutInBlock(good.begin(), good.begin() + 200);
  std::vector<uint8_t> doubled(good.begin(), good.end());
  doubled.insert(doubled.end(), good.begin(), good.end());
  std::vector<uint8_t> blockOnly(good.begin() + 50, good.end());
  // The block's first entries then stand where the checked head is: the reset changes them.
  std::vector<uint8_t> changedBlockOnly = blockOnly;
  changedBlockOnly[4 + 11] ^= 0x40;  // the points of place 1
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x03}},
      {"random bytes", randomBytes},
      {"cut inside the block", cutInBlock},
      {"two store files in a row", doubled},
      {"the block without the head", blockOnly},
      {"a changed block without the head", changedBlockOnly},
  };
  for (const Case& c : cases) {
    NewRun();
    std::filesystem::create_directories(file_.parent_path());
    WriteBytes(file_, c.bytes);
    EXPECT_FALSE(CheckStoredBlock(false)) << c.what;

    NewRun();
    ResetHighScores();
    EXPECT_TRUE(CheckStoredBlock(true)) << c.what;
    NewRun();
    EXPECT_TRUE(CheckStoredBlock(false)) << c.what;
    EXPECT_EQ(Stored.Entries, InitialStoredBlock().Entries) << c.what;
  }
  EXPECT_FALSE(WroteProtectedLine());
}

TEST_F(StoredBlockTest, AFolderInPlaceOfTheStoreFile) {
  std::filesystem::create_directories(file_);
  EXPECT_TRUE(CheckStoredBlock(false));  // nothing can be read: the built-in block
  EXPECT_EQ(Stored, InitialStoredBlock());
  EXPECT_FALSE(WroteProtectedLine());
  ResetHighScores();
  EXPECT_TRUE(CheckStoredBlock(true));
  EXPECT_TRUE(WroteProtectedLine());
  EXPECT_TRUE(std::filesystem::is_directory(file_));
}

TEST_F(StoredBlockTest, AFolderThatCannotBeMade) {
  // A file stands where the store folder should be.
  std::filesystem::create_directories(folder_.Path());
  WriteBytes(file_.parent_path(), {1, 2, 3});
  EXPECT_TRUE(CheckStoredBlock(false));  // a first start never fails
  EXPECT_FALSE(WroteProtectedLine());
  Stored.Entries[0].Points = 15000;
  EXPECT_TRUE(CheckStoredBlock(true));
  EXPECT_TRUE(WroteProtectedLine());
}

// What a run of the store as an unprivileged user saw: whether the check passed, whether it said
// "Highscore verloren da Schreibschutz", and its lines for standard error.
struct UnprivilegedRun {
  bool Checked = false;
  bool Protected = false;
  std::string Diagnostics;
};

// Starts a run on the store file as a user without privileges, changes place 1 when asked, and
// leaves as the program does.
UnprivilegedRun RunStoreUnprivileged(const std::filesystem::path& file, bool change) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const int code = testing::RunUnprivileged([&] {
    ResetAllState();
    SetStoreFilePath(file);
    VirtualHost host;
    AttachHost(host);
    int result = CheckStoredBlock(false) ? 1 : 0;
    if (change) {
      Stored.Entries[0].Points = 15000;
      CheckStoredBlock(true);
    }
    for (const auto& line : host.ExitMessages()) {
      if (line == WriteProtectedLine) result |= 2;
    }
    std::string lines;
    for (const auto& line : host.Diagnostics()) lines += line + "\n";
    if (::write(channel[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
      result |= 4;
    }
    DetachHost();
    SetStoreFilePath({});
    ResetAllState();
    return result;
  });
  ::close(channel[1]);
  UnprivilegedRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    run.Diagnostics.append(buffer, static_cast<size_t>(n));
  }
  ::close(channel[0]);
  EXPECT_GE(code, 0);
  EXPECT_EQ(code & 4, 0);
  run.Checked = code >= 0 && (code & 1) != 0;
  run.Protected = code >= 0 && (code & 2) != 0;
  return run;
}

// The store file's permissions as players meet them, for a user who is not the superuser (the
// tests drop to user nobody when they run as the superuser, so they bind there too).
TEST(StoredBlockPermissions, WhatAPlayerWithoutPrivilegesCanAndCannotWrite) {
  const bool root = ::geteuid() == 0;
  const uid_t player = testing::UnprivilegedUser();
  struct Case {
    const char* what;
    bool anotherUsersFile;  // the file belongs to someone else (needs the superuser to set up)
    mode_t folderMode;
    mode_t fileMode;
    bool written;      // the new table is in the file afterwards
    const char* says;  // what standard error says, after "PATH: " (empty: nothing)
  };
  const std::vector<Case> cases = {
      {"a read-only file", false, 0755, 0444, false, "Permission denied"},
      {"a writable file in a read-only folder: patched in place", false, 0555, 0644, true, ""},
      {"a read-only file in a read-only folder", false, 0555, 0444, false, "Permission denied"},
      {"another user's file that may be written but not read", true, 0777, 0622, false,
       "Permission denied"},
      {"another user's shared table in a shared folder", true, 0777, 0666, true, ""},
      // The folder lets nobody replace another user's file: patched in place, the date is the
      // owner's to keep, and that is no lost score.
      {"another user's shared table in a sticky folder", true, 01777, 0666, true,
       "date not kept: Operation not permitted"},
  };
  for (const Case& c : cases) {
    if (c.anotherUsersFile && !root) continue;  // no other user to give the file to
    ScratchFolder scratch;
    testing::OpenToEveryone(scratch.Path());
    const auto folder = scratch / "korvanex";
    const auto file = folder / StoreFileName;
    ASSERT_TRUE(WriteWholeStoreFile(file, InitialStoredBlock()));
    SetModificationTime(file, 1000000000);
    if (root) {
      ASSERT_EQ(::chown(file.c_str(), c.anotherUsersFile ? 0 : player, 0), 0);
      ASSERT_EQ(::chown(folder.c_str(), c.anotherUsersFile ? 0 : player, 0), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    const auto before = ReadBytes(file);

    const UnprivilegedRun run = RunStoreUnprivileged(file, true);
    ::chmod(folder.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(run.Checked) << c.what;
    EXPECT_EQ(run.Protected, !c.written) << c.what;
    const std::string expected =
        std::string(c.says).empty() ? "" : file.string() + ": " + c.says + "\n";
    EXPECT_EQ(run.Diagnostics, expected) << c.what;
    const auto after = ReadBytes(file);
    if (c.written) {
      ASSERT_TRUE(ReadStoreFile(file).Block) << c.what;
      EXPECT_EQ(StoredBlock::FromBytes(*ReadStoreFile(file).Block).Entries[0].Points, 15000)
          << c.what;
    } else {
      EXPECT_EQ(after, before) << c.what;
      EXPECT_EQ(ModificationTime(file), int64_t{1000000000} * 1000000000) << c.what;
    }
    // Nothing but the store and its lock file is left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == StoreFileName || name == std::string(StoreFileName) + ".lock")
          << c.what << ": " << name;
    }
  }
}

// An unreadable store file is never replaced, and nothing is said when nothing was to be written.
TEST(StoredBlockPermissions, AnUnreadableFileIsLeftAloneWhenNothingChanged) {
  ScratchFolder scratch;
  testing::OpenToEveryone(scratch.Path());
  const auto file = scratch / StoreFileName;
  ASSERT_TRUE(WriteWholeStoreFile(file, InitialStoredBlock()));
  ASSERT_EQ(::chmod(file.c_str(), 0222), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
  }
  const UnprivilegedRun run = RunStoreUnprivileged(file, false);
  ::chmod(file.c_str(), 0644);
  EXPECT_TRUE(run.Checked);
  EXPECT_FALSE(run.Protected);
  EXPECT_EQ(run.Diagnostics, "");
  const auto bytes = StoreFileBytes(InitialStoredBlock());
  EXPECT_EQ(ReadBytes(file), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A store file that is a link to the real one (kept in a synchronised folder, say): the link stays,
// the file it leads to gets the new table, its lock file lies beside it.
TEST_F(StoredBlockTest, AStoreFileThatIsALinkStaysOne) {
  const auto real = folder_ / "elsewhere" / "table.dat";
  ASSERT_TRUE(WriteWholeStoreFile(real, InitialStoredBlock()));
  std::filesystem::create_directories(file_.parent_path());
  std::filesystem::create_symlink("../elsewhere/table.dat", file_);
  ASSERT_TRUE(CheckStoredBlock(false));
  Stored.Entries[0].Points = 15000;
  ASSERT_TRUE(CheckStoredBlock(true));
  EXPECT_FALSE(WroteProtectedLine());
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  EXPECT_EQ(StoredBlock::FromBytes(*ReadStoreFile(real).Block).Entries[0].Points, 15000);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "elsewhere" / "table.dat.lock"));
}

TEST_F(StoredBlockTest, ASpecialFileInPlaceOfTheStoreFile) {
  // A pipe cannot be read as a store file nor written without a reader: never a hang.
  std::filesystem::create_directories(file_.parent_path());
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_EQ(Stored, InitialStoredBlock());
  Stored.Entries[0].Points = 15000;
  EXPECT_TRUE(CheckStoredBlock(true));
  EXPECT_TRUE(WroteProtectedLine());
}

TEST_F(StoredBlockTest, AWriteThatFailsIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::filesystem::create_directories(file_.parent_path());
  std::filesystem::create_symlink("/dev/full", file_);
  EXPECT_TRUE(CheckStoredBlock(false));
  Stored.Entries[0].Points = 15000;
  EXPECT_TRUE(CheckStoredBlock(true));
  EXPECT_TRUE(WroteProtectedLine());
}

TEST_F(StoredBlockTest, SealingWaitsWhileTheFullGestureIsHeld) {
  SetKeyFlags(0x1F);                 // both Shifts, Ctrl, Alt and Scroll Lock
  host_.DownAt(30, Key::LeftShift);  // the flags follow the held keys again
  host_.StopAtTick(1000);
  EXPECT_TRUE(CheckStoredBlock(true));
  EXPECT_GE(host_.CurrentTick(), 30);
  EXPECT_LT(host_.CurrentTick(), 40);
}

TEST_F(StoredBlockTest, NoStoreFileThisRun) {
  SetStoreFilePath({});
  Stored.Entries[0].Points = 15000;
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_TRUE(CheckStoredBlock(true));
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_FALSE(WroteProtectedLine());
}

TEST_F(StoredBlockTest, ControlCharactersInTheStoreFileName) {
  file_ = folder_ / "store\x01\n\tfile";
  SetStoreFilePath(file_);
  EXPECT_TRUE(CheckStoredBlock(false));
  EXPECT_TRUE(std::filesystem::exists(file_));
}

TEST(StoredBlockPath, DefaultStoreFileFollowsTheDataFolder) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> savedXdg =
      oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
  const char* oldHome = std::getenv("HOME");
  const std::optional<std::string> savedHome =
      oldHome ? std::optional<std::string>(oldHome) : std::nullopt;

  ::setenv("XDG_DATA_HOME", "/data/here", 1);
  EXPECT_EQ(DefaultStoreFilePath(), std::filesystem::path("/data/here/korvanex/highscores.dat"));
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(DefaultStoreFilePath(),
            std::filesystem::path("/home/player/.local/share/korvanex/highscores.dat"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultStoreFilePath(),
            std::filesystem::path("/home/player/.local/share/korvanex/highscores.dat"));

  if (savedXdg) ::setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
  if (savedHome) {
    ::setenv("HOME", savedHome->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace
}  // namespace korvanex

namespace korvanex {
namespace {

using testing::RunOnce;

// A whole run that enters a score, leaves, starts again and shows it.
TEST(StoredBlockFullRun, AScoreSurvivesToTheNextRun) {
  ScratchFolder folder;
  const auto file = folder / "korvanex" / StoreFileName;
  SetStoreFilePath(file);
  const int first = RunOnce(
      [](VirtualHost& host) {
        host.PressAt(5, Key::Space);  // ends the intro
        host.TypeAt(40, "S");         // players: from the duel to one player
        host.TypeAt(45, "0");         // a game at level 0
        // The game ends with a score that earns place 1 after a cleared level.
        host.OnWait([done = false](int64_t tick) mutable {
          if (done || tick < 200 || !Game.TurnRunning) return;
          done = true;
          Game.Score[0] = 12345;
          Game.HasClearedLevel[0] = true;
          Game.Lives = {-1, -1};
          Game.TurnRunning = false;
        });
        host.TypeAt(400, "Tester");
        host.PressAt(420, Key::Enter);
        host.PressAt(500, Key::Escape);  // leaves the title screen and the program
      },
      nullptr);
  EXPECT_EQ(first, 0);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadBytes(file).size(), 400u);

  HighScoreEntry shown;
  uint8_t mode = 99;
  testing::RunMessages messages;
  const int second = RunOnce(
      [&](VirtualHost& host) {
        host.PressAt(5, Key::Space);
        host.OnWait([&, done = false](int64_t tick) mutable {
          if (done || tick < 100) return;
          done = true;
          shown = Stored.Entries[0];
          mode = Stored.GameMode;
        });
        host.PressAt(150, Key::Escape);
      },
      &messages);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(std::string(shown.Name.begin(), shown.Name.begin() + shown.NameLength), "Tester");
  EXPECT_EQ(shown.Points, 12345);
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(messages.Exit.empty());
  EXPECT_TRUE(messages.Diagnostics.empty());
  SetStoreFilePath({});
  ResetAllState();
}

}  // namespace
}  // namespace korvanex

namespace korvanex {
namespace {

// The real headless runner with --store: a damaged store file stops it, the reset gesture recovers.
TEST(StoredBlockHeadlessRunner, DamagedStoreFileAndTheResetGesture) {
  ScratchFolder folder;
  const auto store = folder / "highscores.dat";
  const auto plain = folder / "plain.txt";
  const auto gesture = folder / "gesture.txt";
  {
    std::ofstream(plain) << "5 press space\n60 press esc\n";
    std::ofstream(gesture) << "5 down lshift\n5 down rshift\n5 down ctrl\n6 press space\n"
                              "10 up ctrl\n10 up lshift\n10 up rshift\n60 press esc\n";
  }
  const auto run = [&](const std::filesystem::path& script) {
    const std::string command = "'" KORVANEX_HEADLESS_BINARY "' --store '" + store.string() +
                                "' --script '" + script.string() +
                                "' --until-tick 2000 > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(plain), 0);  // the first start makes the store file
  auto bytes = ReadBytes(store);
  ASSERT_EQ(bytes.size(), 400u);
  bytes[50 + 4 + 11] ^= 0x01;  // the points of place 1
  WriteBytes(store, bytes);
  EXPECT_EQ(run(plain), 1);  // "Datei zerstört!"
  EXPECT_EQ(ReadBytes(store), bytes);
  // Standard error names the file and the two ways out.
  const auto errors = folder / "errors.txt";
  const std::string command = "'" KORVANEX_HEADLESS_BINARY "' --store '" + store.string() +
                              "' --script '" + plain.string() +
                              "' --until-tick 2000 > /dev/null 2> '" + errors.string() + "'";
  ASSERT_NE(std::system(command.c_str()), -1);
  std::ifstream in(errors);
  const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(said.find("Datei zerst\u00f6rt!\n"), std::string::npos) << said;
  EXPECT_NE(said.find("korvanex: " + store.string() + ": the high-score table fails its check"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("hold both Shift keys and Ctrl while the intro ends"), std::string::npos)
      << said;
  EXPECT_NE(said.find("or move the file away"), std::string::npos) << said;
  EXPECT_EQ(run(gesture), 0);
  EXPECT_EQ(run(plain), 0);
}

}  // namespace
}  // namespace korvanex
