// The atomic file writer: whole replacement, kept bits and date, links followed, refusals, kills.
#include "store/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "child_process_support.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ChildEnd;
using testing::ReadBytes;
using testing::RunInChild;
using testing::RunUnprivileged;
using testing::ScratchFolder;
using testing::WriteBytes;

// Takes the characters alone, without a terminating zero, so files can be compared byte for byte.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

mode_t PermissionBits(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  // Drops the file type from the mode but keeps the set-user, set-group and sticky bits beside the
  // nine permission bits.
  return status.st_mode & 07777;
}

// The names in a folder, so a test sees that no temporary file was left behind.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, MakesANewFileAndReplacesAnOldOneWhole) {
  ScratchFolder folder;
  const auto file = folder / "data.bin";
  ASSERT_FALSE(WriteFileAtomically(file, Bytes("first contents, longer")));
  EXPECT_EQ(ReadBytes(file), Bytes("first contents, longer"));
  EXPECT_EQ(
      PermissionBits(file), 0644 & ~[] {
        // The mask can only be read by setting it, so it is set to 0 for a moment and put back.
        // With a mask of 022 the new file is expected to have 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
      }());
  // Shorter than the first contents, so a tail of the old file would show if it were overwritten
  // in place.
  ASSERT_FALSE(WriteFileAtomically(file, Bytes("short")));
  EXPECT_EQ(ReadBytes(file), Bytes("short"));
  EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"data.bin"});
}

TEST(AtomicFile, KeepsTheOldFilesPermissionBitsAndSetsTheKeptDate) {
  ScratchFolder folder;
  const auto file = folder / "shared.dat";
  WriteBytes(file, Bytes("old"));
  ::chmod(file.c_str(), 0666);  // a shared table: the umask must not narrow it
  AtomicWriteOptions options;
  // The nanoseconds are compared too, so a date kept only to the second would fail.
  options.ModificationTime = timespec{777000000, 123456789};
  ASSERT_FALSE(WriteFileAtomically(file, Bytes("new"), options));
  EXPECT_EQ(PermissionBits(file), 0666);
  EXPECT_EQ(testing::ModificationTime(file), int64_t{777000000} * 1000000000 + 123456789);
}

TEST(AtomicFile, MakesMissingFoldersOnlyWhenAsked) {
  ScratchFolder folder;
  const auto file = folder / "a" / "b" / "data.bin";
  // Without the option the missing folder is an error, and the second call then has to make both
  // levels, "a" and "b".
  const auto error = WriteFileAtomically(file, Bytes("x"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Number, ENOENT);
  AtomicWriteOptions options;
  options.CreateFolders = true;
  ASSERT_FALSE(WriteFileAtomically(file, Bytes("x"), options));
  EXPECT_EQ(ReadBytes(file), Bytes("x"));
}

TEST(AtomicFile, FollowsLinksAndReplacesTheirTarget) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "real");
  const auto target = folder / "real" / "data.bin";
  WriteBytes(target, Bytes("old"));
  // A relative link to a relative link: both stay links, the file they lead to is replaced.
  std::filesystem::create_symlink("real/data.bin", folder / "inner");
  // Writing to "outer" leads over "inner" to real/data.bin. Relative links count from the folder
  // they stand in, not from the working directory, and a rename onto "outer" itself would replace
  // the link instead of the file.
  std::filesystem::create_symlink("inner", folder / "outer");
  ASSERT_FALSE(WriteFileAtomically(folder / "outer", Bytes("new")));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "outer"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "inner"));
  EXPECT_EQ(ReadBytes(target), Bytes("new"));
  // The target's own folder is listed, to show that only the replaced file is left there.
  EXPECT_EQ(Listing(folder / "real"), std::vector<std::string>{"data.bin"});

  // A link that leads nowhere yet: the file is made where it leads.
  std::filesystem::create_symlink(folder / "real" / "later.bin", folder / "dangling");
  ASSERT_FALSE(WriteFileAtomically(folder / "dangling", Bytes("made")));
  EXPECT_EQ(ReadBytes(folder / "real" / "later.bin"), Bytes("made"));

  // A loop of links is an error, not a hang.
  std::filesystem::create_symlink("loop2", folder / "loop1");
  std::filesystem::create_symlink("loop1", folder / "loop2");
  const auto error = WriteFileAtomically(folder / "loop1", Bytes("x"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Number, ELOOP);
}

// A rename could put a regular file in place of the pipe, so the test checks afterwards that both
// entries still are what they were and that nothing was added.
TEST(AtomicFile, RefusesWhatIsNotARegularFileAndSaysWhere) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "a folder");
  ASSERT_EQ(::mkfifo((folder / "a pipe").c_str(), 0600), 0);
  for (const char* name : {"a folder", "a pipe"}) {
    const auto error = WriteFileAtomically(folder / name, Bytes("x"));
    ASSERT_TRUE(error) << name;
    // Searching backwards from position 0 can only match at the start: the message must begin with
    // the full path.
    EXPECT_EQ(error->Message().rfind((folder / name).string() + ": ", 0), 0u) << error->Message();
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a folder"));
  EXPECT_TRUE(std::filesystem::is_fifo(folder / "a pipe"));
  EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"a folder", "a pipe"}));
}

// The file itself is writable by everyone and only its folder is not, so the refusal must come
// from making the temporary file beside it. The folder becomes writable again at the end, since
// removing a file needs write permission on its folder.
TEST(AtomicFile, AFolderThatMayNotBeWrittenLeavesTheFileAndNamesTheReason) {
  ScratchFolder folder;
  testing::OpenToEveryone(folder.Path());
  const auto file = folder / "data.bin";
  WriteBytes(file, Bytes("old"));
  ::chmod(file.c_str(), 0666);
  ::chmod(folder.Path().c_str(), 0555);
  // Run without privileges because root passes over permission bits. The result tells which check
  // failed: 1 for no error, 2 for the wrong step, 3 for the wrong message.
  const int result = RunUnprivileged([&file] {
    const auto error = WriteFileAtomically(file, Bytes("new"));
    if (!error) return 1;
    if (error->At != FileError::Step::CreateTemporary) return 2;
    if (error->Message() != file.string() + ": Permission denied") return 3;
    return 0;
  });
  ::chmod(folder.Path().c_str(), 0700);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(file), Bytes("old"));
  EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"data.bin"});
}

TEST(AtomicFile, AFailedWriteRemovesTheTemporaryFile) {
  ScratchFolder folder;
  const auto file = folder / "data.bin";
  WriteBytes(file, Bytes("old"));
  int calls = 0;
  AtomicWriteFaultHook = [&calls](const char* call) {
    if (std::strcmp(call, "fsync") == 0) ++calls;
  };
  ASSERT_FALSE(WriteFileAtomically(file, Bytes("new")));
  // The hook refers to the local counter and must not outlive it.
  AtomicWriteFaultHook = nullptr;
  EXPECT_EQ(calls, 1);  // the hook sees the calls
  // A write that cannot complete: a file larger than the process may make.
  const ChildEnd end = RunInChild([&file] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Past this size a write fails with EFBIG, but only because SIGXFSZ is ignored; by default the
    // signal ends the process. The limit is set in a child, so the test process keeps its own.
    rlimit limit{2, 2};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto error = WriteFileAtomically(file, Bytes("much longer than two bytes"));
    return error && error->At == FileError::Step::Write && error->Number == EFBIG ? 0 : 1;
  });
  EXPECT_TRUE(end.Exited);
  EXPECT_EQ(end.Status, 0);
  EXPECT_EQ(ReadBytes(file), Bytes("new"));
  EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"data.bin"});
}

// A process killed before any one of the writer's system calls leaves the old or the new file,
// whole, never a mixture or nothing.
TEST(AtomicFile, AKillAtAnyCallLeavesTheOldOrTheNewFile) {
  for (const bool existing : {true, false}) {
    int killedAt = 0;
    // Each round kills the writer one call later, until a round gets through without reaching the
    // chosen call. The folder is new each time, because a killed writer cannot clean up its
    // temporary file.
    for (;; ++killedAt) {
      ScratchFolder folder;
      const auto file = folder / "data.bin";
      if (existing) WriteBytes(file, Bytes("the old contents"));
      const auto end = RunInChild([&file, killedAt] {
        int calls = 0;
        AtomicWriteFaultHook = [&calls, killedAt](const char*) {
          // Ends the process at once, without destructors or exit handlers, much as a kill would.
          // The count starts at 0, so round 0 dies before the first call; status 99 sets this end
          // apart from the writer's own 0 or 1.
          if (calls++ == killedAt) ::_exit(99);
        };
        return WriteFileAtomically(file, Bytes("the new contents, longer")) ? 1 : 0;
      });
      ASSERT_TRUE(end.Exited);
      std::error_code error;
      if (std::filesystem::exists(file, error)) {
        const auto contents = ReadBytes(file);
        EXPECT_TRUE(contents == Bytes("the new contents, longer") ||
                    (existing && contents == Bytes("the old contents")))
            << "killed at call " << killedAt;
      } else {
        // No file at all is allowed only if there was none before and the writer was killed.
        EXPECT_FALSE(existing) << "killed at call " << killedAt;
        EXPECT_EQ(end.Status, 99);
      }
      // Any status but 99 means the writer ran to its end, so the loop stops here even if the
      // write failed.
      if (end.Status != 99) {
        EXPECT_EQ(end.Status, 0);
        EXPECT_EQ(ReadBytes(file), Bytes("the new contents, longer"));
        break;
      }
    }
    // Rounds 0 to n - 1 each die at one of n calls and round n completes, so killedAt now equals
    // the number of calls. Fewer than six would mean that a step went by without the hook.
    EXPECT_GE(killedAt, 6) << "open, write, fsync, close, rename, folder";
  }
}

}  // namespace
}  // namespace korvanex
