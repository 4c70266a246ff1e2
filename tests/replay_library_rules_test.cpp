// The replay folder's rules: only the library's own files are deleted, and only when their entries
// have left the table on disk; nothing is written through a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "child_process_support.h"
#include "program_run_support.h"
#include "replay/recording_host.h"
#include "replay/replay_keeper.h"
#include "replay/replay_library.h"
#include "store/store_file.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

HighScoreEntry Named(const std::string& name, uint16_t points) {
  HighScoreEntry entry;
  entry.NameLength = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), entry.Name.begin());
  entry.Points = points;
  entry.LevelMark = 2;
  entry.Day = 3;
  entry.Month = 1;
  entry.Year = 127;
  return entry;
}

ReplayHeader GameWith(const std::string& recorded, const HighScoreEntry& entry) {
  ReplayHeader header;
  header.Recorded = recorded;
  header.Entries = {EntryOf(entry, 1)};
  return header;
}

TEST(ReplayLibraryRules, OnlyItsOwnFilesGoAndNothingIsWrittenThroughALink) {
  const ScratchFolder scratch;
  const auto folder = scratch / "replays";
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> body = EncodeBody(ReplayBody{});
  const HighScoreEntry anna = Named("Anna", 900);
  const HighScoreEntry gone = Named("Gone", 800);
  const HighScoreEntry eve = Named("Eve", 700);

  // A friend's replay saved under a name of its own, of an entry not in this table.
  const ReplayHeader friends = GameWith("2027-01-01 10:00:00", gone);
  WriteBytes(folder / "from-a-friend.kxr", ReplayFileBytes(friends, body));
  // The library's own replay of an entry that has left the table.
  const std::string ownName = EntryReplayName(friends, friends.Entries[0]);
  WriteBytes(folder / ownName, ReplayFileBytes(friends, body));
  // Links: last.kxr and a library-named one, both pointing out of the folder.
  WriteBytes(scratch / "precious", {'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(scratch / "precious", folder / "last.kxr");
  const ReplayHeader annas = GameWith("2027-01-03 11:00:00", anna);
  const std::string annaName = EntryReplayName(annas, annas.Entries[0]);
  std::filesystem::create_symlink(scratch / "precious", folder / annaName);

  const std::vector<HighScoreEntry> table = {anna};
  EXPECT_FALSE(KeepGameReplay(folder, annas, ReplayFileBytes(annas, body), table));
  EXPECT_EQ(ReadBytes(scratch / "precious"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "last.kxr"));
  EXPECT_EQ(ReadReplayHeaderFile(folder / "last.kxr").Recorded, annas.Recorded);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / annaName));
  const std::string second = annaName.substr(0, annaName.size() - 4) + "-2.kxr";
  EXPECT_EQ(ReadReplayHeaderFile(folder / second).Recorded, annas.Recorded);
  EXPECT_TRUE(std::filesystem::exists(folder / "from-a-friend.kxr"));
  EXPECT_FALSE(std::filesystem::exists(folder / ownName));

  // A game whose entry is not in the table on disk (never written, or pushed out) has no file
  // of its own: a replay never stands without its entry.
  const ReplayHeader eves = GameWith("2027-01-03 12:00:00", eve);
  EXPECT_FALSE(KeepGameReplay(folder, eves, ReplayFileBytes(eves, body), table));
  EXPECT_FALSE(std::filesystem::exists(folder / EntryReplayName(eves, eves.Entries[0])));
  EXPECT_EQ(ReadReplayHeaderFile(folder / "last.kxr").Recorded, eves.Recorded);
}

// One session of the whole program with its replays kept, as the window keeps them.
int PlayRecordedCopy(const std::filesystem::path& store, const std::filesystem::path& folder,
                     const std::string& name, uint16_t points,
                     const std::function<void()>& beforeLeaving) {
  ResetAllState();
  SetStoreFilePath(store);
  VirtualHost host;
  host.StopAtTick(20000);
  RecordingHost recorder(host, {SnapshotStoreFile(store.string()), false});
  ReplayKeeper keeper(recorder, folder);
  // The game's replay is written by then, as a player's pause would let it be.
  testing::ScriptOneEntryGame(host, "", name, points, [&] {
    keeper.Finish();
    beforeLeaving();
  });
  const int code = RunProgram(recorder);
  return keeper.Finish() ? 10 : code;
}

// Copy B's game ended (its replay kept) while its session goes on; copy A's game ends later: B's
// replay stays, for B's entry is in the table on disk. Before, A judged by its own table and
// deleted it.
TEST(ReplayLibraryRules, AnotherCopysFreshReplayIsKept) {
  const ScratchFolder scratch;
  const auto store = scratch / "korvanex" / StoreFileName;
  const auto folder = scratch / "korvanex" / "replays";
  const testing::ChildEnd bert = testing::RunInChild([&] {
    return PlayRecordedCopy(store, folder, "Bert", 13000, [] {
      // Still playing when A's game ends: the session never comes to its exit here.
      ::kill(::getpid(), SIGKILL);
    });
  });
  ASSERT_FALSE(bert.Exited);
  std::vector<std::filesystem::path> before;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    before.push_back(entry.path().filename());
  }
  const testing::ChildEnd anna =
      testing::RunInChild([&] { return PlayRecordedCopy(store, folder, "Anna", 14000, [] {}); });
  ASSERT_TRUE(anna.Exited);
  EXPECT_EQ(anna.Status, 0);
  for (const auto& name : before) {
    if (name == "last.kxr") continue;
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  }
  EXPECT_GE(before.size(), 2u);
  ResetAllState();
  SetStoreFilePath({});
}

}  // namespace
}  // namespace korvanex
