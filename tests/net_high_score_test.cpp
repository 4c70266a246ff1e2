// A high score earned in a net game, end to end: two headless sides on loopback, each with a store
// file of its own; the entry reaches both files, the joiner keeps his own table, and each side's
// replay proves the entry there.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "store/checksum.h"
#include "store/notice.h"
#include "store/store_file.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::FreeUdpPort;
using testing::ScratchFolder;

const std::string Headless = KORVANEX_HEADLESS_BINARY;
const std::filesystem::path Scripts = std::filesystem::path(KORVANEX_SOURCE_DIR) / "tests" / "net";

struct Entry {
  std::string Name;
  uint16_t Points = 0;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << '"' << entry.Name << "\" " << entry.Points;
}

// A scripted net game in which one player clears a level and enters the table; the other
// player's points stay below both tables (or he cleared none).
struct NetGame {
  const char* Scripts;  // tests/net/SCRIPTS_host.txt and _join.txt
  const char* Seed;     // player 1's
  Entry Winner;         // typed by the player whose score it is
  // Each side's table: place i is worth step * (21 - i) + extra points.
  uint16_t HostStep = 300;
  uint16_t JoinStep = 700;
};

void PrintTo(const NetGame& game, std::ostream* out) {
  *out << game.Scripts;
}

const NetGame Games[] = {
    // Both ships at once from level 2.
    {"player1_scores", "115", {"Netzsieger", 1291}},
    // The same, player 2 scoring; player 1 types a name of his own meanwhile, which must not count.
    {"player2_scores", "115", {"Gastsieger", 1209}},
    // In turns from level 1, with tables of small scores.
    {"turns", "12", {"Netzsieger", 132}, 10, 7},
};

// A table of twenty entries "NAME 1" .. "NAME 20", place i worth step * (21 - i) + extra points.
std::vector<Entry> Table(const std::string& name, uint16_t step, uint16_t extra) {
  std::vector<Entry> entries;
  for (int place = 1; place <= HighScoreEntryCount; ++place) {
    entries.push_back(
        {name + " " + std::to_string(place), static_cast<uint16_t>(step * (21 - place) + extra)});
  }
  return entries;
}

// The table with the winner's entry in the place his points reach, the last entry gone.
std::vector<Entry> WithWinner(std::vector<Entry> entries, const Entry& winner) {
  const auto place = std::find_if(entries.begin(), entries.end(), [&winner](const Entry& entry) {
    return winner.Points >= entry.Points;
  });
  entries.insert(place, winner);
  entries.pop_back();
  return entries;
}

// A store file as the game writes it (the initial settings, sealed), holding the table.
void WriteStore(const std::filesystem::path& file, const std::vector<Entry>& entries) {
  StoredBlock block = InitialStoredBlock();
  for (size_t i = 0; i < entries.size(); ++i) {
    HighScoreEntry& entry = block.Entries[i];
    entry.NameLength = static_cast<uint8_t>(entries[i].Name.size());
    std::copy(entries[i].Name.begin(), entries[i].Name.end(), entry.Name.begin());
    entry.Points = entries[i].Points;
  }
  block.Checksum = StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, block);
  ASSERT_TRUE(WriteWholeStoreFile(file, block)) << file;
}

// The table of a store file, which must be sealed as the game seals it.
std::vector<Entry> TableIn(const std::filesystem::path& file) {
  const StoreFileView view = ReadStoreFile(file);
  std::vector<Entry> entries;
  if (!view.Block) {
    ADD_FAILURE() << file << " holds no table";
    return entries;
  }
  const StoredBlock block = StoredBlock::FromBytes(*view.Block);
  EXPECT_TRUE(StoredBlockChecksumMatches(view.Length, view.Head, block))
      << file << " is not sealed";
  for (const HighScoreEntry& entry : block.Entries) {
    entries.push_back(
        {std::string(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength()),
         entry.Points});
  }
  return entries;
}

// The line --verify-table prints for a place of the table.
std::string VerifiedLine(const std::vector<Entry>& entries, const Entry& which) {
  const auto at = std::find(entries.begin(), entries.end(), which);
  const int place = static_cast<int>(at - entries.begin()) + 1;
  char line[64];
  std::snprintf(line, sizeof line, "%2d. %s %u: verified\n", place, which.Name.c_str(),
                which.Points);
  return line;
}

class NetHighScore : public ::testing::TestWithParam<NetGame> {};

TEST_P(NetHighScore, TheEntryReachesBothStoresAndItsReplayProvesItOnBothSides) {
  const NetGame& game = GetParam();
  ScratchFolder dir;
  const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
  const auto script = [&game](const std::string& side) {
    return (Scripts / (std::string(game.Scripts) + "_" + side + ".txt")).string();
  };
  // Player 1's table is easy to beat at its foot; player 2's is another table altogether.
  const std::vector<Entry> hostTable = Table("Wirt", game.HostStep, 0);
  const std::vector<Entry> joinTable = Table("Gast", game.JoinStep, 1);
  WriteStore(dir / "host.dat", hostTable);
  WriteStore(dir / "join.dat", joinTable);
  std::filesystem::create_directories(dir / "host-replays");
  std::filesystem::create_directories(dir / "join-replays");

  // Player 1 ends the program from the title screen after the name entry; both sides end there.
  const uint16_t port = FreeUdpPort();
  Child host(
      Headless,
      {"--host", std::to_string(port), "--seed", game.Seed, "--input-delay", "2", "--script",
       script("host"), "--store", at("host.dat"), "--record", at("host-replays/net-game.kxr")},
      dir / "host.out");
  Child join(Headless,
             {"--join", "127.0.0.1:" + std::to_string(port), "--script", script("join"), "--store",
              at("join.dat"), "--record", at("join-replays/net-game.kxr")},
             dir / "join.out");
  ASSERT_EQ(join.Wait(60s), 0) << join.Output();
  ASSERT_EQ(host.Wait(60s), 0) << host.Output();

  // Each side's own file holds the new entry in its own table; the joiner's other entries are
  // his, none of the host's came with it.
  const std::vector<Entry> hostAfter = TableIn(dir / "host.dat");
  const std::vector<Entry> joinAfter = TableIn(dir / "join.dat");
  EXPECT_EQ(hostAfter, WithWinner(hostTable, game.Winner));
  EXPECT_EQ(joinAfter, WithWinner(joinTable, game.Winner));

  for (const std::string side : {"host", "join"}) {
    SCOPED_TRACE(side);
    const std::string replay = at(side + "-replays/net-game.kxr");
    const std::vector<uint8_t> bytes = testing::ReadBytes(replay);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\nname: " + game.Winner.Name + "\n"), std::string::npos)
        << text.substr(0, 400);
    Child verify(Headless, {"--replay", replay, "--verify"}, dir / (side + "-verify.out"));
    EXPECT_EQ(verify.Wait(60s), 0) << verify.Output();
    // The table check plays the replay again and finds the entry it made in this side's table.
    Child table(
        Headless,
        {"--verify-table", "--store", at(side + ".dat"), "--replays", at(side + "-replays")},
        dir / (side + "-table.out"));
    EXPECT_EQ(table.Wait(60s), 0) << table.Output();
    const std::vector<Entry>& entries = side == "host" ? hostAfter : joinAfter;
    EXPECT_NE(table.Output().find(VerifiedLine(entries, game.Winner)), std::string::npos)
        << table.Output();
    EXPECT_EQ(table.Output().find("MISMATCH"), std::string::npos) << table.Output();
  }
}

INSTANTIATE_TEST_SUITE_P(NetGames, NetHighScore, ::testing::ValuesIn(Games),
                         [](const auto& info) { return std::string(info.param.Scripts); });

}  // namespace
}  // namespace korvanex
