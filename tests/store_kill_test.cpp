// A run of the headless program killed at each system call of its store writes in turn: the next
// start always finds the old or the new table, never a file it rejects.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/program.h"
#include "store/checksum.h"
#include "store/store_file.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// The system calls the store's writes make: each is killed at its first, second, third... call.
const std::vector<std::string> WriteCalls = {"openat", "write",  "fsync",    "close",
                                             "rename", "flock",  "fchmod",   "utimensat",
                                             "mkdir",  "unlink", "ftruncate"};

int ExitStatus(int status) {
  if (status == -1) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a shell command line in the folder; its status as the shell gives it (128 + signal).
int RunIn(const std::filesystem::path& folder, const std::string& command) {
  return ExitStatus(std::system(("cd '" + folder.string() + "' && " + command).c_str()));
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  WriteBytes(file, {text.begin(), text.end()});
}

std::vector<uint8_t> FileOf(const StoredBlock& block) {
  const auto bytes = StoreFileBytes(block);
  return {bytes.begin(), bytes.end()};
}

TEST(StoreKill, AKillAtAnyCallOfAStoreWriteLosesNothing) {
  ASSERT_EQ(std::system("command -v strace >/dev/null"), 0)
      << "strace is missing (scripts/setup.sh installs it)";
  const StoredBlock initial = InitialStoredBlock();
  StoredBlock quieter = initial;
  quieter.SoundLevel = 0;  // T on the title screen: 3 becomes 0 (the sum does not cover it)
  StoredBlock earlier = initial;
  earlier.Entries[0].Points = 11111;
  earlier.Checksum = StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, earlier);
  StoredBlock earlierQuieter = earlier;
  earlierQuieter.SoundLevel = 0;
  struct Case {
    const char* what;
    std::vector<uint8_t> before;                // the store file before the run (none: empty)
    std::vector<std::vector<uint8_t>> allowed;  // what the file may hold after a kill
  };
  const std::vector<Case> cases = {
      {"a first start", {}, {FileOf(initial), FileOf(quieter)}},
      {"a store file there", FileOf(earlier), {FileOf(earlier), FileOf(earlierQuieter)}},
  };
  const std::string runner = "'" KORVANEX_HEADLESS_BINARY "'";
  for (const Case& c : cases) {
    for (const std::string& call : WriteCalls) {
      bool completed = false;
      for (int when = 1; when <= 400 && !completed; ++when) {
        ScratchFolder folder;
        WriteText(folder / "t.txt", "5 press a\n40 press t\n60 press esc\n");
        WriteText(folder / "next.txt", "5 press a\n20 press esc\n");
        if (!c.before.empty()) WriteBytes(folder / "store.dat", c.before);
        const std::string label =
            std::string(c.what) + ", " + call + " number " + std::to_string(when) + " killed";
        // LeakSanitizer cannot work under ptrace (the sanitizer build runs this test too).
        const int status = RunIn(folder.Path(),
                                 "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null"
                                 " -e trace=" +
                                     call + " -e inject=" + call +
                                     ":signal=KILL:when=" + std::to_string(when) + " " + runner +
                                     " --script t.txt --store store.dat"
                                     " --until-tick 400 2>/dev/null");
        ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << label << ": status " << status;
        completed = status == 0;
        if (std::filesystem::exists(folder / "store.dat")) {
          const auto after = ReadBytes(folder / "store.dat");
          EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), after), c.allowed.end())
              << label << ": the store holds " << after.size() << " other bytes";
        } else {
          EXPECT_TRUE(c.before.empty()) << label << ": the store is gone";
        }
        if (completed) {
          EXPECT_EQ(ReadBytes(folder / "store.dat"), c.allowed.back()) << label;
        }
        // The next start takes the store and goes on.
        EXPECT_EQ(RunIn(folder.Path(), runner + " --script next.txt --store store.dat 2>/dev/null"),
                  0)
            << label;
      }
      EXPECT_TRUE(completed) << c.what << ": " << call << " still killed after 400 calls";
    }
  }
}

}  // namespace
}  // namespace korvanex
