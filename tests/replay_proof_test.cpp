// A verified replay proves what its header shows: forged headers, tables and starting stores.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "headless_binary_support.h"
#include "program/program.h"
#include "replay/game_summary.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/replay_file.h"
#include "store/store_file.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// Forges replay files and score tables, runs the headless program on them and checks what its exit
// status and output say. The first test edits a golden replay's header text one line at a time.
// The second records a run over a doctored store, then claims the doctored entry in the header.
// The third plays a golden game in-process to get the table it leaves, and duplicates an entry in
// that table. Files go into the fixture's scratch folder before the binary is run on them, and
// status 0 means that everything claimed held, 1 that something did not.
const std::filesystem::path Goldens = std::filesystem::path(KORVANEX_SOURCE_DIR) / "tests/replays";

// Gets its forged lines and tables from the program's own code, so that a forgery differs from a
// real file in content and not in format.
class ReplayProof : public testing::HeadlessBinaryTest {
 protected:
  // The line of a header entry as a file writes it ("entry: ...").
  static std::string EntryLineFor(const ReplayEntry& entry) {
    // A header holding just this entry is written out in full and the entry's line picked from it;
    // the result is empty if no line has that prefix.
    ReplayHeader header;
    header.Entries = {entry};
    for (const std::string& line : HeaderLinesOf(header, {})) {
      if (line.starts_with("entry: ")) return line;
    }
    return {};
  }
  // The table a golden game leaves behind.
  static StoredBlock TableAfter(const Replay& replay) {
    {
      // The store is set up before the host and outlives it, because the program may use its store
      // file until the run ends.
      const PlaybackStore store(replay.Body.Store);
      PlaybackHost host(replay.Body, {});
      try {
        RunProgram(host);
      } catch (const PlaybackOver&) {
      }
    }
    // Copied before the reset, so the caller gets the table as the game left it.
    const StoredBlock block = Stored;
    ResetAllState();
    return block;
  }
};

// Every line a reader sees with `head` is proved: each edit is a mismatch that names the line.
TEST_F(ReplayProof, EveryEditedHeaderLineIsAMismatch) {
  const std::string golden = Read((Goldens / "name-entry.kxr").string());
  // The first case needs this line: replace() throws std::out_of_range when find() returns npos.
  ASSERT_NE(golden.find("name: name-entry\n"), std::string::npos);
  ReplayEntry forged;
  forged.Place = 1;
  forged.Name = "Eve";
  forged.Points = 65535;
  forged.LevelMark = 1;
  forged.Day = 1;
  forged.Month = 11;
  forged.Year = 94;
  const std::string forgedLine = EntryLineFor(forged);
  struct Case {
    const char* From;
    std::string To;
    const char* Named;  // what the mismatch names
  };
  // Cases that add a line use "state hash: " as an anchor and put it back behind the new line, so
  // the hash itself stays as recorded.
  const std::vector<Case> cases = {
      {"name: name-entry\n", "name: Eve\n", "name: Eve"},
      {"arrangement: 1\n", "arrangement: 2\n", "arrangement: 2"},
      {"start level: 5\n", "start level: 9\n", "start level: 9"},
      {"entry: 20 964 ", "entry: 19 964 ", "entry: 19 964"},
      {"recorded: 2026-12-21 12:03:25\n", "recorded: 2026-12-24 12:03:25\n",
       "recorded: 2026-12-24"},
      {"recorded: 2026-12-21 12:03:25\n", "recorded: 2026-12-21 12:09:25\n", "recorded: 2026"},
      {"game: 1\n", "game: 2\n", "game 2"},
      {"state hash: ", "entry: 20 964 6 21.12.126 457665\nstate hash: ", "entry: 20 964 6"},
      {"state hash: ", forgedLine + "\nstate hash: ", "entry: 1 65535"},
      {"name: name-entry\n", "", "name: name-entry"},
      {"state hash: ", "note: a forged line\nstate hash: ", "note: a forged line"},
  };
  for (const Case& c : cases) {
    std::string text = golden;
    // Starts from the golden text again for each case, so one edit cannot hide behind another.
    text.replace(text.find(c.From), std::string(c.From).size(), c.To);
    Write("edited.kxr", text);
    EXPECT_EQ(Run("--replay edited.kxr --verify"), 1) << c.To << Read("stderr.out");
    const std::string out = Read("stdout.out");
    EXPECT_NE(out.find("edited.kxr: MISMATCH: "), std::string::npos) << c.To << out;
    EXPECT_NE(out.find(c.Named), std::string::npos) << c.To << out;
  }
  // The unedited file must pass, or the mismatches above would not show that the edits caused
  // them.
  Write("untouched.kxr", golden);
  EXPECT_EQ(Run("--replay untouched.kxr --verify"), 0) << Read("stdout.out");
}

// A store whose first place was edited ("Eve 65535", its check sum now wrong) and a run that only
// ends the intro ("Datei zerstört!", no game): a header claiming Eve's entry proves nothing.
TEST_F(ReplayProof, AnEditedStartingStoreIsNoGamesWork) {
  StoredBlock block = InitialStoredBlock();
  block.Entries[0].NameLength = 3;
  std::copy_n("Eve", 3, block.Entries[0].Name.begin());
  block.Entries[0].Points = 65535;
  const auto bytes = StoreFileBytes(block);
  WriteBytes(scratch_ / "highscores.dat", {bytes.begin(), bytes.end()});
  Write("intro.txt", "20 press space\n");
  ASSERT_EQ(Run("--store highscores.dat --script intro.txt --until-tick 200 --record eve.kxr"), 1)
      << Read("stderr.out");
  // The recording verifies as it stands, since its header claims no entry; the edited store is
  // only remarked on.
  ASSERT_EQ(Run("--replay eve.kxr --verify"), 0) << Read("stdout.out") << Read("stderr.out");
  EXPECT_NE(Read("stdout.out").find("started with fails its check"), std::string::npos)
      << Read("stdout.out");

  std::string text = Read("eve.kxr");
  const std::string entryLine = EntryLineFor(EntryOf(block.Entries[0], 1));
  // The 7 characters replaced are "name: " and its line end, so the entry line lands directly
  // below the new name.
  text.replace(text.find("name: \n"), 7, "name: Eve\n" + entryLine + "\n");
  Write("forged.kxr", text);
  EXPECT_EQ(Run("--replay forged.kxr --verify"), 1);
  EXPECT_NE(Read("stdout.out").find("MISMATCH"), std::string::npos) << Read("stdout.out");

  // With the game number claimed as well.
  std::string game = text;
  game.replace(game.find("game: 0\n"), 8, "game: 1\n");
  Write("forged-game.kxr", game);
  EXPECT_EQ(Run("--replay forged-game.kxr --verify"), 1);
  EXPECT_NE(Read("stdout.out").find("MISMATCH"), std::string::npos) << Read("stdout.out");

  std::filesystem::create_directories(scratch_ / "replays");
  std::filesystem::copy_file(scratch_ / "forged.kxr", scratch_ / "replays" / "forged.kxr");
  std::filesystem::copy_file(scratch_ / "forged-game.kxr", scratch_ / "replays" / "game.kxr");
  EXPECT_EQ(Run("--verify-table --store highscores.dat --replays replays"), 1);
  const std::string out = Read("stdout.out");
  EXPECT_NE(out.find(" 1. Eve 65535: MISMATCH"), std::string::npos) << out;
  EXPECT_EQ(out.find("verified"), std::string::npos) << out;
}

// One replay stands for no more entries than its game made: the same entry copied into a second
// place is verified once.
TEST_F(ReplayProof, AReplayVerifiesNoMoreEntriesThanItsGameMade) {
  const Replay replay = ReadReplayFile(Goldens / "saucers.kxr");
  ASSERT_EQ(replay.Header.Entries.size(), 1u);
  StoredBlock block = TableAfter(replay);
  const int place = replay.Header.Entries[0].Place;
  // Picks a place other than the game's own. In a table of 20, place 7 gives copy 20 (index 19),
  // and place 20 gives copy 1 (index 0).
  const int copy = place == HighScoreEntryCount ? 1 : HighScoreEntryCount;
  block.Entries[copy - 1] = block.Entries[place - 1];
  const auto bytes = StoreFileBytes(block);
  WriteBytes(scratch_ / "highscores.dat", {bytes.begin(), bytes.end()});
  std::filesystem::create_directories(scratch_ / "replays");
  std::filesystem::copy_file(Goldens / "saucers.kxr", scratch_ / "replays" / "saucers.kxr");
  EXPECT_EQ(Run("--verify-table --store highscores.dat --replays replays"), 1);
  const std::string out = Read("stdout.out");
  size_t verified = 0;
  // Searching on from at + 1 steps past the match just counted; without it the loop would find the
  // same one forever.
  for (size_t at = out.find(": verified"); at != std::string::npos;
       at = out.find(": verified", at + 1)) {
    ++verified;
  }
  EXPECT_EQ(verified, 1u) << out;
  EXPECT_NE(out.find("not so many"), std::string::npos) << out;
}

}  // namespace
}  // namespace korvanex
