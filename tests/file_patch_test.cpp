// The file patch object: byte search and move, the backward search, writing in place, time stamps.
#include "store/file_patch.h"

#include <gtest/gtest.h>

#include <ctime>

#include "pc/machine.h"
#include "program/program.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ModificationTime;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::SetModificationTime;
using testing::WriteBytes;

// Tries the search and move functions on small buffers and the FilePatch object on files made in a
// scratch folder. Most files come from FileWithPattern, whose filler cannot contain this pattern,
// so the expected positions follow from the chosen offsets. An object is created by Init or one of
// the Open functions, searches with FindLast, writes with WriteAt and is finished by Done or its
// destructor. A failed creation gives a null pointer and a reason in the shared FilePatchStatus,
// while a later error stays in the object until TakeError fetches it.
const std::vector<uint8_t> Pattern = {0x03, 0xF4, 0xAD, 0x91};

// A file of `size` bytes of filler (never the pattern's first byte) with the pattern at each
// offset.
std::vector<uint8_t> FileWithPattern(size_t size, const std::vector<size_t>& offsets) {
  std::vector<uint8_t> bytes(size);
  // The filler runs from 0x20 to 0x79 and then repeats, which leaves out all four bytes of the
  // pattern, not just the first.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0x20 + i % 90);
  // The copy does not check for room: an offset must be at most size minus 4.
  for (size_t offset : offsets) std::copy(Pattern.begin(), Pattern.end(), bytes.begin() + offset);
  return bytes;
}

TEST(FilePatchSearchBytes, FindsTheFirstOccurrence) {
  // An expected value of 65535 means not found, since 0 is a valid position.
  struct Case {
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> pattern;
    uint16_t expected;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4}, {1, 2}, 0},
      {{1, 2, 3, 4}, {3, 4}, 2},
      {{1, 2, 1, 2, 3}, {1, 2, 3}, 2},  // a partial match first, then the real one
      {{1, 2, 3, 1, 2, 3}, {2, 3}, 1},  // the first of two
      {{1, 2, 3}, {3, 4}, 65535},       // would reach past the end
      {{1, 2, 3}, {}, 65535},           // empty pattern
      {{1, 2}, {1, 2, 3}, 65535},       // pattern longer than the buffer
      {{}, {1}, 65535},
      {{7}, {7}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchBytes(c.buffer.data(), static_cast<uint16_t>(c.buffer.size()), c.pattern.data(),
                          static_cast<uint16_t>(c.pattern.size())),
              c.expected);
  }
  // Only the first `length` bytes count.
  const std::vector<uint8_t> buffer = {1, 2, 3, 4};
  const std::vector<uint8_t> tail = {3, 4};
  // The full buffer has this pair at index 2, but a length of 3 cuts off its second byte, so it
  // must not be found.
  EXPECT_EQ(SearchBytes(buffer.data(), 3, tail.data(), 2), 65535);
}

TEST(FilePatchMoveBytes, CopiesOverlappingAreasBothWays) {
  std::vector<uint8_t> forward = {1, 2, 3, 4, 5, 6};
  // Source first, then target: elements 0 to 3 go to 2 to 5. Copying from the front would
  // overwrite 3 and 4 before they were read and give 1, 2, 1, 2, 1, 2.
  MoveBytes(forward.data(), forward.data() + 2, 4);
  EXPECT_EQ(forward, (std::vector<uint8_t>{1, 2, 1, 2, 3, 4}));
  std::vector<uint8_t> backward = {1, 2, 3, 4, 5, 6};
  // The opposite overlap: here copying from the back would do the damage and give 5, 6, 5, 6, 5,
  // 6. The two cases together demand that the direction suits the overlap.
  MoveBytes(backward.data() + 2, backward.data(), 4);
  EXPECT_EQ(backward, (std::vector<uint8_t>{3, 4, 5, 6, 5, 6}));
}

TEST(FilePatchMemory, GetAndFree) {
  std::unique_ptr<uint8_t[]> pointer;
  ASSERT_TRUE(GetMemOrNil(pointer, 4096));
  EXPECT_NE(pointer, nullptr);
  FreeMemAndNil(pointer, 4096);
  EXPECT_EQ(pointer, nullptr);
  FreeMemAndNil(pointer, 4096);  // a null pointer is left alone
  EXPECT_EQ(pointer, nullptr);
}

TEST(FilePatchInit, FailuresLeaveNoObjectAndSayWhy) {
  ScratchFolder folder;
  const auto file = folder / "data";
  WriteBytes(file, FileWithPattern(100, {}));

  // 511 is one byte less than the buffer size that succeeds at the end of this test, and it is
  // answered with the status for lack of memory.
  EXPECT_EQ(FilePatch::Init(file.string(), KeepFileTime, 511), nullptr);
  EXPECT_EQ(FilePatchStatus, FilePatchNoMemory);

  EXPECT_EQ(FilePatch::Open((folder / "missing").string(), KeepFileTime), nullptr);
  EXPECT_EQ(FilePatchStatus, 2);  // file not found

  EXPECT_EQ(FilePatch::Open(folder.Path().string(), KeepFileTime), nullptr);  // a folder
  EXPECT_NE(FilePatchStatus, 0);

  auto patch = FilePatch::Init(file.string(), KeepFileTime, 512);
  ASSERT_NE(patch, nullptr);
  // A successful Init has to clear the status that the failures above left behind.
  EXPECT_EQ(FilePatchStatus, 0);
  EXPECT_EQ(patch->Done(), 0);
}

// Where FindLast finds the pattern with a 512-byte buffer, for every offset of a single pattern in
// files longer than one block, so every block boundary is crossed.
TEST(FilePatchFindLast, FindsASinglePatternAtEveryOffset) {
  ScratchFolder folder;
  const auto file = folder / "data";
  // 1300 is two blocks of 512 and 276 bytes more, while 1020 is four bytes short of two blocks, so
  // the block boundaries fall in different places.
  for (size_t size : {1300u, 1020u}) {
    for (size_t offset = 0; offset + Pattern.size() <= size; ++offset) {
      WriteBytes(file, FileWithPattern(size, {offset}));
      // The object lives for one pass of the loop, so its destructor has run before the next pass
      // writes the file again.
      auto patch = FilePatch::Init(file.string(), SystemFileTime, 512);
      ASSERT_NE(patch, nullptr);
      ASSERT_TRUE(patch->FindLast(Pattern.data(), 4, 0)) << "size " << size << " offset " << offset;
      EXPECT_EQ(patch->FoundPosition(), static_cast<int64_t>(offset));
    }
  }
}

TEST(FilePatchFindLast, CasesOfBlocksShortFilesAndFromEnd) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<size_t> offsets;
    // How many bytes at the end of the file the search leaves out: with 1500 bytes and 200 here, a
    // pattern at 1400 is out of reach.
    int64_t fromEnd;
    int64_t expected;  // -1: not found
  };
  // The search takes blocks from the end backwards, but looks through a block from its front. In
  // 1500 bytes the last block starts at 988: it holds both 1000 and 1400, so 1000 wins, whereas of
  // 100 and 1400 it holds just the second. In 2000 bytes the last block starts at 1488, and the
  // pattern at 1486 lies half on either side.
  const std::vector<Case> cases = {
      {"file shorter than the buffer", 300, {123}, 0, 123},
      {"nothing there", 300, {}, 0, -1},
      {"empty file", 0, {}, 0, -1},
      {"file shorter than the pattern", 3, {}, 0, -1},
      {"pattern across the first block boundary", 2000, {2000 - 512 - 2}, 0, 2000 - 512 - 2},
      {"the block nearest the end wins", 1500, {100, 1400}, 0, 1400},
      {"within a block the first occurrence wins", 1500, {1000, 1400}, 0, 1000},
      {"fromEnd leaves the end out", 1500, {1400}, 200, -1},
      {"fromEnd leaves the end out, earlier one found", 1500, {500, 1400}, 200, 500},
      {"fromEnd larger than the file starts at 0", 300, {290}, 1000, 290},
      {"pattern at the very start of a long file", 5000, {0}, 0, 0},
  };
  ScratchFolder folder;
  const auto file = folder / "data";
  for (const Case& c : cases) {
    WriteBytes(file, FileWithPattern(c.size, c.offsets));
    auto patch = FilePatch::Init(file.string(), SystemFileTime, 512);
    ASSERT_NE(patch, nullptr) << c.what;
    const bool found = patch->FindLast(Pattern.data(), 4, c.fromEnd);
    EXPECT_EQ(found, c.expected >= 0) << c.what;
    if (found) {
      EXPECT_EQ(patch->FoundPosition(), c.expected) << c.what;
    }
    // Finding nothing is no error, not even in an empty file or one shorter than the pattern.
    EXPECT_EQ(patch->TakeError(), 0) << c.what;
  }
}

TEST(FilePatchWrite, WritesInPlaceAndModeZeroKeepsDateAndTime) {
  ResetAllState();
  ScratchFolder folder;
  const auto file = folder / "data";
  WriteBytes(file, FileWithPattern(3000, {2500}));
  SetModificationTime(file, 1000000000);  // 2001-09-09
  const int64_t before = ModificationTime(file);
  {
    auto patch = FilePatch::Open(file.string(), KeepFileTime);
    ASSERT_NE(patch, nullptr);
    ASSERT_TRUE(patch->FindLast(Pattern.data(), 4, 0));
    const std::vector<uint8_t> data = {9, 8, 7, 6, 5, 4};
    // Six bytes replace the four of the pattern and the two filler bytes after it, so the write
    // reaches past what was found.
    patch->WriteAt(patch->FoundPosition(), data.data(), 6);
    EXPECT_EQ(patch->TakeError(), 0);
    EXPECT_EQ(patch->Done(), 0);
  }
  // Read after the block has ended and the object is gone, so this is the time the file is left
  // with.
  EXPECT_EQ(ModificationTime(file), before);
  const auto bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), 3000u);  // the length does not change
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2500, bytes.begin() + 2506),
            (std::vector<uint8_t>{9, 8, 7, 6, 5, 4}));
  // The byte just before the write must still be filler, which would show a write that began too
  // early.
  EXPECT_EQ(bytes[2499], FileWithPattern(3000, {})[2499]);
}

TEST(FilePatchWrite, ModeTwoLeavesTheWriteTimeAndModeOnePutsTodaysDate) {
  ResetAllState();
  ScratchFolder folder;
  const auto file = folder / "data";
  const std::vector<uint8_t> data = {1, 2};

  WriteBytes(file, FileWithPattern(600, {}));
  SetModificationTime(file, 1000000000);
  {
    auto patch = FilePatch::Open(file.string(), SystemFileTime);
    ASSERT_NE(patch, nullptr);
    patch->WriteAt(10, data.data(), 2);
  }  // the destructor is Done
  // Dividing turns nanoseconds into seconds. A time later than the one set above shows that the
  // write's own stamp was left in place.
  EXPECT_GT(ModificationTime(file) / 1000000000, int64_t{1000000000});

  // Puts the old time back, as the first half of the test has changed it and the second needs a
  // known time of day.
  SetModificationTime(file, 1000000000);
  {
    auto patch = FilePatch::Open(file.string(), TodayWithFileTime);
    ASSERT_NE(patch, nullptr);
    patch->WriteAt(10, data.data(), 2);
  }
  const time_t oldStamp = 1000000000;
  tm oldParts{};
  // Both stamps are split in local time, so the hours can be compared and the date fits the local
  // calendar.
  localtime_r(&oldStamp, &oldParts);
  const time_t newStamp = ModificationTime(file) / 1000000000;
  tm newParts{};
  localtime_r(&newStamp, &newParts);
  const CalendarDate today = Today();
  // A tm counts years from 1900 and months from 0, hence the additions.
  EXPECT_EQ(newParts.tm_year + 1900, today.Year);
  EXPECT_EQ(newParts.tm_mon + 1, today.Month);
  EXPECT_EQ(newParts.tm_mday, today.Day);
  EXPECT_EQ(newParts.tm_hour, oldParts.tm_hour);
  EXPECT_EQ(newParts.tm_min, oldParts.tm_min);
  EXPECT_EQ(newParts.tm_sec, oldParts.tm_sec);
}

TEST(FilePatchErrors, AFailedWriteIsKeptUntilTaken) {
  ScratchFolder folder;
  const auto file = folder / "data";
  WriteBytes(file, FileWithPattern(600, {40}));
  // Opening for reading makes the later write fail whatever the file's permissions are, so it
  // fails for the superuser too.
  auto patch = FilePatch::OpenForReading(file.string());
  ASSERT_NE(patch, nullptr);
  ASSERT_TRUE(patch->FindLast(Pattern.data(), 4, 0));
  EXPECT_EQ(patch->FoundPosition(), 40);
  const std::vector<uint8_t> data = {1};
  patch->WriteAt(40, data.data(), 1);    // the file is open for reading only
  // The pending error hides the position found before. Taking the error clears it, and 40 shows
  // again below.
  EXPECT_EQ(patch->FoundPosition(), 0);  // while an error is pending
  const uint16_t error = patch->TakeError();
  // The offset keeps the object's own I/O errors apart from plain codes such as the 2 for a
  // missing file.
  EXPECT_GT(error, FilePatchIoErrorOffset);
  EXPECT_EQ(patch->TakeError(), 0);
  EXPECT_EQ(patch->FoundPosition(), 40);
  EXPECT_EQ(ReadBytes(file), FileWithPattern(600, {40}));

  patch->WriteAt(-5, data.data(), 1);  // a bad position
  EXPECT_GT(patch->TakeError(), FilePatchIoErrorOffset);
}

}  // namespace
}  // namespace korvanex
