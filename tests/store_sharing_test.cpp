// Two copies of the game on one store file: neither loses the other's new entries or settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

#include "child_process_support.h"
#include "gameplay/game_state.h"
#include "program/program.h"
#include "program_run_support.h"
#include "store/store_file.h"
#include "store/store_merge.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::RunInChild;
using testing::ScratchFolder;

HighScoreEntry Entry(const std::string& name, uint16_t points, uint8_t day = 1) {
  HighScoreEntry entry;
  entry.NameLength = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), entry.Name.begin());
  entry.Points = points;
  entry.LevelMark = 1;
  entry.Day = day;
  entry.Month = 12;
  entry.Year = 126;
  return entry;
}

std::string NameOf(const HighScoreEntry& entry) {
  return std::string(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
}

// The table as "name points" a place, for readable comparisons.
std::vector<std::string> Places(const StoredBlock& block) {
  std::vector<std::string> places;
  for (const HighScoreEntry& entry : block.Entries) {
    places.push_back(NameOf(entry) + " " + std::to_string(entry.Points));
  }
  return places;
}

// Enters an entry as the game does: above the first entry the score reaches.
void Enter(StoredBlock& block, const HighScoreEntry& entry) {
  int place = 0;
  while (place < HighScoreEntryCount && entry.Points < block.Entries[place].Points) ++place;
  if (place == HighScoreEntryCount) return;
  for (int i = HighScoreEntryCount - 1; i > place; --i) block.Entries[i] = block.Entries[i - 1];
  block.Entries[place] = entry;
}

TEST(StoreMerge, CasesOfTwoCopiesChangingOneTable) {
  const StoredBlock base = InitialStoredBlock();
  struct Case {
    const char* what;
    std::vector<HighScoreEntry> ours;    // entered by this run, in order
    std::vector<HighScoreEntry> theirs;  // entered by the other copy meanwhile
  };
  const HighScoreEntry a = Entry("Anna", 12345);
  const HighScoreEntry b = Entry("Bert", 11111);
  const HighScoreEntry c = Entry("Cleo", 9000);  // as much as place 3 of the defaults
  const HighScoreEntry d = Entry("Dora", 9000, 2);
  const HighScoreEntry low = Entry("Lutz", 400);  // reaches no place
  const std::vector<Case> cases = {
      {"both new entries survive", {a}, {b}},
      {"several of each", {a, c}, {b, d}},
      {"an equal score goes above the older entry", {c}, {d}},
      {"the same entry made by both is there once", {a, b}, {a}},
      {"only theirs", {}, {a, b}},
      {"a score too low for the table stays out", {low}, {a}},
  };
  for (const Case& c : cases) {
    StoredBlock ours = base;
    for (const auto& entry : c.ours) Enter(ours, entry);
    StoredBlock onDisk = base;
    for (const auto& entry : c.theirs) Enter(onDisk, entry);
    // Theirs were written first: the table is the one the game makes entering ours into theirs.
    StoredBlock expected = base;
    for (const auto& entry : c.theirs) Enter(expected, entry);
    for (const auto& entry : c.ours) {
      if (std::find(c.theirs.begin(), c.theirs.end(), entry) == c.theirs.end()) {
        Enter(expected, entry);
      }
    }
    EXPECT_EQ(Places(MergeStoredBlocks(base, ours, onDisk)), Places(expected)) << c.what;
  }
}

TEST(StoreMerge, ATableNobodyElseChangedIsOursAsItStands) {
  const StoredBlock base = InitialStoredBlock();
  StoredBlock ours = base;
  ours.Entries[4].Points = 1;  // not an entry the game makes, but ours
  ours.Entries[7].Name[9] = 'x';
  EXPECT_EQ(MergeStoredBlocks(base, ours, base).Entries, ours.Entries);
}

TEST(StoreMerge, TheSettingsThisRunChangedReplaceTheFiles) {
  StoredBlock base = InitialStoredBlock();
  base.SoundLevel = 3;
  base.GameMode = 3;
  struct Case {
    int ourSound, ourMode, diskSound, diskMode, sound, mode;
  };
  const std::vector<Case> cases = {
      {0, 3, 3, 1, 0, 1},  // each copy changed one setting: both survive
      {0, 3, 2, 3, 0, 3},  // both changed the sound level: this run, the later, wins
      {3, 3, 2, 0, 2, 0},  // this run changed nothing: the file's stay
      {3, 2, 3, 3, 3, 2},
  };
  for (const Case& c : cases) {
    StoredBlock ours = base;
    ours.SoundLevel = static_cast<uint8_t>(c.ourSound);
    ours.GameMode = static_cast<uint8_t>(c.ourMode);
    StoredBlock onDisk = base;
    onDisk.SoundLevel = static_cast<uint8_t>(c.diskSound);
    onDisk.GameMode = static_cast<uint8_t>(c.diskMode);
    const StoredBlock merged = MergeStoredBlocks(base, ours, onDisk);
    EXPECT_EQ(merged.SoundLevel, c.sound) << c.ourSound << c.ourMode << c.diskSound << c.diskMode;
    EXPECT_EQ(merged.GameMode, c.mode) << c.ourSound << c.ourMode << c.diskSound << c.diskMode;
  }
}

// One copy of the whole program: leaves the intro, presses the title keys, plays a game that
// earns `points` and enters `name`, and leaves. `beforeLeaving` runs once, after the entry and
// before the exit.
int PlayCopy(const std::filesystem::path& store, const std::string& titleKeys,
             const std::string& name, uint16_t points, const std::function<void()>& beforeLeaving) {
  ResetAllState();
  SetStoreFilePath(store);
  return testing::RunOnce([&](VirtualHost& host) {
    testing::ScriptOneEntryGame(host, titleKeys, name, points, beforeLeaving);
  });
}

// The window's use: two copies started on one store, the second one leaving while the first is
// still running. The first one's changes were lost before the merge.
TEST(StoreSharing, TwoCopiesKeepEachOthersEntriesAndSettings) {
  struct Case {
    const char* what;
    std::string firstKeys, secondKeys;
    int soundLevel, gameMode;
  };
  const std::vector<Case> cases = {
      // The first copy turns the sound down (T: 3 to 0), the second sets the players (S: 3 to 0).
      {"different settings", "t", "s", 0, 0},
      // Both change the sound level: the first copy leaves last, so its level is the one.
      {"the same setting", "t", "tt", 0, 3},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const auto store = folder / "korvanex" / StoreFileName;
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    // The first copy waits, its changes made, until the second one has come and gone.
    pid_t first = ::fork();
    if (first == 0) {
      const int code = PlayCopy(store, c.firstKeys, "Anna", 12345, [&] {
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(100);
      });
      ::_exit(code);
    }
    ASSERT_GT(first, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << c.what;
    const testing::ChildEnd second =
        RunInChild([&] { return PlayCopy(store, c.secondKeys, "Bert", 11111, [] {}); });
    EXPECT_TRUE(second.Exited && second.Status == 0) << c.what;
    // The second copy's changes are in the file now, beside the first one's entry, which was kept
    // as soon as it was made.
    {
      const StoreFileView view = ReadStoreFile(store);
      ASSERT_TRUE(view.Block) << c.what;
      EXPECT_EQ(NameOf(StoredBlock::FromBytes(*view.Block).Entries[0]), "Anna") << c.what;
      EXPECT_EQ(NameOf(StoredBlock::FromBytes(*view.Block).Entries[2]), "Bert") << c.what;
    }
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

    const StoreFileView view = ReadStoreFile(store);
    ASSERT_TRUE(view.Block) << c.what;
    const StoredBlock block = StoredBlock::FromBytes(*view.Block);
    EXPECT_EQ(NameOf(block.Entries[0]), "Anna") << c.what;
    EXPECT_EQ(block.Entries[0].Points, 12345) << c.what;
    EXPECT_EQ(block.Entries[1].Points, 12000) << c.what;
    EXPECT_EQ(NameOf(block.Entries[2]), "Bert") << c.what;
    EXPECT_EQ(block.Entries[2].Points, 11111) << c.what;
    EXPECT_EQ(block.Entries[3].Points, 10000) << c.what;
    EXPECT_EQ(block.SoundLevel, c.soundLevel) << c.what;
    EXPECT_EQ(block.GameMode, c.gameMode) << c.what;
    // And the next start accepts the merged table.
    ResetAllState();
    SetStoreFilePath(store);
    EXPECT_TRUE(CheckStoredBlock(false)) << c.what;
    SetStoreFilePath({});
    ResetAllState();
  }
}

// A copy killed late in the session, after a game's entry: the entry and the setting taken into the
// game are in the file already (before, they were written only at the end).
TEST(StoreSharing, AKillAfterTheNameEntryLosesNothing) {
  ScratchFolder folder;
  const auto store = folder / "korvanex" / StoreFileName;
  const testing::ChildEnd end = RunInChild(
      [&] { return PlayCopy(store, "t", "Anna", 12345, [] { ::kill(::getpid(), SIGKILL); }); });
  EXPECT_FALSE(end.Exited);
  EXPECT_EQ(end.Status, SIGKILL);
  const StoreFileView view = ReadStoreFile(store);
  ASSERT_TRUE(view.Block);
  const StoredBlock block = StoredBlock::FromBytes(*view.Block);
  EXPECT_EQ(NameOf(block.Entries[0]), "Anna");
  EXPECT_EQ(block.Entries[0].Points, 12345);
  EXPECT_EQ(block.SoundLevel, 0);
  // The table the next start finds passes its check.
  ResetAllState();
  SetStoreFilePath(store);
  EXPECT_TRUE(CheckStoredBlock(false));
  SetStoreFilePath({});
  ResetAllState();
}

}  // namespace
}  // namespace korvanex
