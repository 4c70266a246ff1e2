// The store's lock never fails open: eight copies writing at once through a lock file that is a
// link, a dangling link, a folder or a FIFO lose no entry without saying so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process_support.h"
#include "pc/machine.h"
#include "pc/text_screen.h"
#include "program/program.h"
#include "store/store_file.h"
#include "store/store_lock.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ScratchFolder;

constexpr char LostLine[] = "Highscore verloren da Schreibschutz";

bool TextScreenSays(const std::string& line) {
  for (int row = 1; row <= 25; ++row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      text += static_cast<char>(Text().Cell(column, row).Character);
    }
    if (text.find(line) != std::string::npos) return true;
  }
  return false;
}

// One copy: loads the store, enters its own entry at the top as a game would, and writes the
// table back at the moment `go` opens. Exit 0: written; 1: "Highscore verloren" said; 2: neither.
int WriteOneEntry(const std::filesystem::path& store, uint16_t points, int go) {
  ResetAllState();
  SetStoreFilePath(store);
  if (!CheckStoredBlock(false)) return 3;
  for (int i = HighScoreEntryCount - 1; i > 0; --i) Stored.Entries[i] = Stored.Entries[i - 1];
  HighScoreEntry& entry = Stored.Entries[0];
  entry = {};
  entry.NameLength = 4;
  std::copy_n("Copy", 4, entry.Name.begin());
  entry.Points = points;
  char byte = 0;
  if (::read(go, &byte, 1) != 0) return 4;
  CheckStoredBlock(true);
  return TextScreenSays(LostLine) ? 1 : 0;
}

TEST(StoreLock, EightCopiesLoseNoEntryWithoutAWord) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& lock, const ScratchFolder& folder)> make;
  };
  const std::vector<Case> cases = {
      {"a link to a file",
       [](const auto& lock, const auto& folder) {
         testing::WriteBytes(folder / "elsewhere", {});
         std::filesystem::create_symlink(folder / "elsewhere", lock);
       }},
      {"a dangling link",
       [](const auto& lock, const auto& folder) {
         std::filesystem::create_symlink(folder / "nowhere", lock);
       }},
      {"a folder", [](const auto& lock, const auto&) { std::filesystem::create_directory(lock); }},
      {"a FIFO", [](const auto& lock, const auto&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
  };
  constexpr int Copies = 8;
  constexpr int Rounds = 6;
  for (const Case& c : cases) {
    for (int round = 0; round < Rounds; ++round) {
      ScratchFolder folder;
      const auto store = folder / StoreFileName;
      ASSERT_TRUE(WriteWholeStoreFile(store, InitialStoredBlock()));
      c.make(StoreLock::LockFileFor(store), folder);
      int go[2];
      ASSERT_EQ(::pipe(go), 0);
      std::vector<pid_t> children;
      for (int copy = 0; copy < Copies; ++copy) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
          ::close(go[1]);
          ::_exit(WriteOneEntry(store, static_cast<uint16_t>(20000 + copy), go[0]));
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
      }
      ::close(go[0]);
      ::close(go[1]);  // all copies write at once
      int said = 0;
      for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        ASSERT_LE(WEXITSTATUS(status), 1) << c.what;
        said += WEXITSTATUS(status);
      }
      const StoreFileView view = ReadStoreFile(store);
      ASSERT_TRUE(view.Block) << c.what;
      const StoredBlock block = StoredBlock::FromBytes(*view.Block);
      int kept = 0;
      for (int copy = 0; copy < Copies; ++copy) {
        for (const HighScoreEntry& entry : block.Entries) {
          if (entry.Points == 20000 + copy) ++kept;
        }
      }
      EXPECT_EQ(kept + said, Copies) << c.what << ", round " << round;
      ResetAllState();
    }
  }
}

// Where neither the lock file nor the folder can be locked, no lock is said to be held (and the
// table is then not written, see stored_block_test).
TEST(StoreLock, NoLockAtAllIsNoLockHeld) {
  ScratchFolder folder;
  const auto inner = folder / "inner";
  const auto store = inner / StoreFileName;
  ASSERT_TRUE(WriteWholeStoreFile(store, InitialStoredBlock()));
  std::filesystem::create_directory(StoreLock::LockFileFor(store));
  using std::filesystem::perms;
  std::filesystem::permissions(folder.Path(),
                               perms::owner_all | perms::group_exec | perms::others_exec);
  // A folder that may be passed but not read: no descriptor to lock it through.
  std::filesystem::permissions(inner, perms::owner_exec | perms::group_exec | perms::others_exec);
  const auto probe = [&] {
    const StoreLock lock(store);
    if (lock.Held()) return 1;
    return lock.Problem().find("cannot be locked") == std::string::npos ? 2 : 0;
  };
  EXPECT_EQ(testing::RunUnprivileged(probe), 0);
  std::filesystem::permissions(inner, perms::owner_all | perms::group_read | perms::group_exec |
                                          perms::others_read | perms::others_exec);
  EXPECT_EQ(testing::RunUnprivileged(probe), 1);
}

}  // namespace
}  // namespace korvanex
