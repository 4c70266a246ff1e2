// What a killed writer leaves beside the store: its temporary file goes at the next start, and only
// that (no live writer's, no fresh one, nothing of another name).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program/program.h"
#include "store/store_file.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ScratchFolder;

TEST(StoreLeftovers, AStartRemovesTheTemporariesOfGoneWriters) {
  ScratchFolder folder;
  const auto store = folder / StoreFileName;
  ASSERT_TRUE(WriteWholeStoreFile(store, InitialStoredBlock()));
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getpid());
  const std::string stale = ".highscores.dat." + dead + ".0.tmp";
  const std::vector<std::string> kept = {
      ".highscores.dat." + alive + ".1.tmp",  // its writer still runs
      ".highscores.dat." + dead + ".2.tmp",   // fresh: left for a moment in case
      ".highscores.dat.notes.tmp",            // not of our naming
      ".other.dat." + dead + ".0.tmp",        // another file's
  };
  const int64_t old = ::time(nullptr) - 3600;
  for (const std::string& name : kept) testing::WriteBytes(folder / name, {1});
  testing::WriteBytes(folder / stale, {1});
  for (const std::string& name : {stale, kept[0], kept[2], kept[3]}) {
    testing::SetModificationTime(folder / name, old);
  }
  ResetAllState();
  SetStoreFilePath(store);
  EXPECT_TRUE(CheckStoredBlock(false));
  SetStoreFilePath({});
  ResetAllState();
  EXPECT_FALSE(std::filesystem::exists(folder / stale));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

}  // namespace
}  // namespace korvanex
