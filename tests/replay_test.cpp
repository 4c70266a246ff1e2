// Replays: the record's format, recording and playing back in-process, and the replay folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "gameplay/game_state.h"
#include "headless/virtual_host.h"
#include "headless_binary_support.h"
#include "inspection/state_dump.h"
#include "pc/machine.h"
#include "program/program.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/recording_host.h"
#include "replay/replay_file.h"
#include "replay/replay_library.h"
#include "screens/high_scores.h"
#include "store/store_file.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// Records short games in-process and follows the bytes through parsing, playback, the replay
// folder and the headless binary. RecordShortGame runs the whole program on a VirtualHost wrapped
// in a RecordingHost and returns the file with the live state hash; PlayBack runs the parsed body
// on a PlaybackHost and returns the hash reached there, so the two can be compared. The game state
// is global: a hash has to be read before ResetAllState, and a run has to be followed by a reset
// so that the next one starts clean. Folder tests mostly use hand-made headers over an empty body.
ReplayEvent Event(ReplayOp op, uint8_t a = 0, uint8_t b = 0, int64_t value = 0) {
  ReplayEvent event;
  event.Op = op;
  event.A = a;
  event.B = b;
  event.Value = value;
  return event;
}

// A short one-player game: the intro, level 1, some turning and firing, then the game given up
// with two Esc; a run of about 1000 ticks.
void ScheduleShortGame(VirtualHost& host) {
  // Keys are queued by tick before the program starts, so the same schedule gives the same input
  // on each run.
  host.PressAt(20, Key::Space);
  host.PressAt(30, Key::S);  // the stored arrangement 3 becomes 0: one player
  host.PressAt(40, Key::Digit1);
  // Steps of 7 move t % 3 through 2, 0, 1, so Kp4 comes once in three turns: Kp6 at 80, Kp4 at 87,
  // Kp6 at 94. The last turn is at 598 and its shot at 600, well before the Esc at 700.
  for (int64_t t = 80; t < 600; t += 7) {
    host.PressAt(t, t % 3 == 0 ? Key::Kp4 : Key::Kp6);
    host.PressAt(t + 2, Key::Space);
  }
  // Shift is held over several of the turns above, so the record also has a key that stays down
  // while others come and go.
  host.DownAt(300, Key::RightShift);
  host.UpAt(340, Key::RightShift);
  host.PressAt(700, Key::Escape);
  host.PressAt(720, Key::Escape);
}

// What a recorded run leaves: the file's bytes, the header the recorder filled in, and the hash of
// the live state. EndHash is computed apart from the file, so it can check the hash the header
// states.
struct Recorded {
  std::vector<uint8_t> File;
  ReplayHeader Header;
  uint64_t EndHash = 0;
};

// The program may return by itself or be ended by HeadlessStop at stopTick; both count as a
// finished recording. The default of 1200 lies behind the second Esc at 720, while callers passing
// 300 or 400 get a game cut off in the middle, which is enough when just the file's bytes matter.
Recorded RecordShortGame(bool checkpoints, int64_t stopTick = 1200) {
  ResetAllState();
  SetStoreFilePath({});
  VirtualHost host;
  ScheduleShortGame(host);
  host.StopAtTick(stopTick);
  RecordingHost recorder(host, {StoreSnapshot{}, checkpoints});
  try {
    RunProgram(recorder);
  } catch (const HeadlessStop&) {
  }
  Recorded recorded;
  // The replay and the hash are both taken before the reset below, while the state is still that
  // of the run's end.
  recorded.File = recorder.ReplaySoFar(&recorded.Header);
  recorded.EndHash = GameStateHash();
  ResetAllState();
  return recorded;
}

// Plays a replay to its end; the state hash there.
uint64_t PlayBack(const Replay& replay, PlaybackHost** seen = nullptr,
                  std::optional<PlaybackHost::Divergence>* divergence = nullptr) {
  // Declared before the host, so it is destroyed after it and the recorded store stays in place
  // for the whole run.
  const PlaybackStore store(replay.Body.Store);
  PlaybackHost host(replay.Body, {});
  try {
    RunProgram(host);
  } catch (const PlaybackOver&) {
  }
  (void)seen;
  // Copied out here because the host, which holds the finding, is gone once this function returns.
  if (divergence) *divergence = host.FirstDivergence();
  const uint64_t hash = GameStateHash();
  ResetAllState();
  return hash;
}

TEST(ReplayRecord, EveryEventSurvivesEncodingAndDecoding) {
  ReplayBody body;
  body.Seed = 0xDEADBEEF;
  // 45296.789012 seconds after midnight, or 12:34:56.789012. As microseconds the number does not
  // fit in 32 bits, so a narrowed field would show up.
  body.StartTimeOfDayMicros = 45296789012;
  body.GraphicsAvailable = false;
  body.Store = {StoreSnapshot::Kind::Contents, {1, 2, 3, 250}};
  // The two Now values test the ends of the number encoding: one is negative and the other, 2^40,
  // needs more than 32 bits. The remaining events cover operations with no operand, with one byte
  // and with two.
  body.Events = {Event(ReplayOp::Now, 0, 0, -5),  Event(ReplayOp::Now, 0, 0, int64_t{1} << 40),
                 Event(ReplayOp::KeyDown, 0x4B),  Event(ReplayOp::KeyDownTyped, 0x1E, 0x84),
                 Event(ReplayOp::KeyUp, 0x8E),    Event(ReplayOp::TypeCharacter, 0xE1),
                 Event(ReplayOp::SetFlags, 0xA5), Event(ReplayOp::Wait),
                 Event(ReplayOp::Idle),           Event(ReplayOp::Today, 0, 0, 20261222),
                 Event(ReplayOp::GameBegins),     Event(ReplayOp::GameEnded)};
  // A checkpoint carries a mask and a list of hashes besides its value, which Event() does not
  // set. Here two mask bits are set and two hashes go with them.
  ReplayEvent checkpoint = Event(ReplayOp::Checkpoint, 0, 0, 77);
  checkpoint.Mask = 0b101;
  checkpoint.Hashes = {0x1234, 0xFFFF};
  body.Events.push_back(checkpoint);

  const ReplayBody decodedBody = DecodeBody(EncodeBody(body));
  ReplayBody decoded = decodedBody;
  // The events are fetched through AllEvents and put into a copy, so that the loop below can
  // compare them by index with the list that was encoded.
  decoded.Events = AllEvents(decodedBody);
  EXPECT_EQ(decoded.Seed, body.Seed);
  EXPECT_EQ(decoded.StartTimeOfDayMicros, body.StartTimeOfDayMicros);
  EXPECT_EQ(decoded.GraphicsAvailable, body.GraphicsAvailable);
  EXPECT_EQ(decoded.Store, body.Store);
  // Must stop the test on a difference, since the loop indexes both lists by the size of one.
  ASSERT_EQ(decoded.Events.size(), body.Events.size());
  for (size_t i = 0; i < body.Events.size(); ++i) {
    EXPECT_EQ(decoded.Events[i].Op, body.Events[i].Op) << i;
    EXPECT_EQ(decoded.Events[i].A, body.Events[i].A) << i;
    EXPECT_EQ(decoded.Events[i].B, body.Events[i].B) << i;
    EXPECT_EQ(decoded.Events[i].Value, body.Events[i].Value) << i;
    EXPECT_EQ(decoded.Events[i].Mask, body.Events[i].Mask) << i;
    EXPECT_EQ(decoded.Events[i].Hashes, body.Events[i].Hashes) << i;
  }
}

TEST(ReplayFile, TheHeaderSurvivesWritingAndReading) {
  ReplayHeader header;
  header.Recorded = "2026-12-22 06:15:03";
  header.Arrangement = 3;
  header.StartLevel = 7;
  header.Players = 2;
  header.Points = {12340, 560};
  header.Levels = {9, 9};
  // Year 126 belongs to the 2026 of the recorded date: years count from 1900. The byte 0x84 in the
  // first name is a code page 437 letter, the one expected as UTF-8 C3 A4 in the text below.
  header.Entries = {{3, "Anna \x84", 12340, 73, 22, 12, 126}, {18, "B", 560, 73, 22, 12, 126}};
  header.StateHash = 0x0123456789ABCDEF;
  header.Game = 2;
  const std::vector<uint8_t> raw = EncodeBody(ReplayBody{});
  // An empty body is enough, as the header is what is compared.
  const Replay replay = ParseReplay(ReplayFileBytes(header, raw));
  EXPECT_EQ(replay.Header, header);
  const std::vector<uint8_t> file = ReplayFileBytes(header, raw);
  const std::string text(file.begin(), file.end());
  // Readable at a glance: the names as UTF-8, the arrangement as the title screen names it.
  EXPECT_NE(text.find("name: Anna \xC3\xA4, B\n"), std::string::npos) << text;
  // Arrangement 3 is written as "1 -1", so the number in the file is not the number in the field.
  EXPECT_NE(text.find("arrangement: 1 -1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("points: 12340 560\n"), std::string::npos) << text;
}

// Damaged, cut and foreign files are refused with a message saying what is wrong.
TEST(ReplayFile, DamagedFilesAreRefusedWithTheReason) {
  const Recorded recorded = RecordShortGame(false, 300);
  const std::vector<uint8_t>& good = recorded.File;
  const std::string text(good.begin(), good.end());
  // An empty line ends the header. Adding 2 skips both line ends, so bodyAt is the index of the
  // first byte of the body.
  const size_t bodyAt = text.find("\n\n") + 2;
  // Changes the first occurrence and leaves the rest of the file alone; `from` has to be in the
  // text, or replace() throws.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return std::vector<uint8_t>(changed.begin(), changed.end());
  };
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Says;
  };
  std::vector<uint8_t> flipped = good;
  // XOR with a nonzero value is certain to change the byte, and the length stays as it was, so the
  // refusal must come from the content.
  flipped[bodyAt + 10] ^= 0x40;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  // "header cut" keeps 40 bytes, too few to reach the empty line, and "body cut" keeps five bytes
  // of the body. "bad arrangement" finds its text because the short game's arrangement 0 is
  // written as 1.
  const std::vector<Case> cases = {
      {"empty", {}, "not a Korvanex replay"},
      {"foreign", {'P', 'K', 3, 4, 0, 0}, "not a Korvanex replay"},
      {"header cut", {good.begin(), good.begin() + 40}, "header has no end"},
      {"body cut",
       {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(bodyAt + 5)},
       "cut off"},
      {"body changed", flipped, "damaged"},
      {"bytes after the body", longer, "after the body"},
      {"newer format", replaced("format: 1\n", "format: 2\n"), "newer than this program"},
      {"no format", replaced("format: 1\n", ""), "does not say its format"},
      {"bad points", replaced("points: ", "points: x"), "points"},
      {"bad hash", replaced("state hash: ", "state hash: zz"), "state hash"},
      {"bad arrangement", replaced("arrangement: 1", "arrangement: 7"), "arrangement"},
  };
  // Another type of exception is not caught here and fails the test, so a refusal has to be a
  // ReplayError with the expected words in it.
  for (const Case& c : cases) {
    try {
      ParseReplay(c.Bytes);
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const ReplayError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos)
          << c.Name << ": " << error.what();
    }
  }
}

TEST(ReplayFile, AnotherProgramVersionStillReads) {
  const Recorded recorded = RecordShortGame(false, 300);
  std::string text(recorded.File.begin(), recorded.File.end());
  // Puts text in front of the version, so the parsed field should be "0.9-old " followed by the
  // current version. The body is untouched.
  text.replace(text.find("program: "), std::string("program: ").size(), "program: 0.9-old ");
  const Replay replay = ParseReplay(std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(replay.Header.Program, std::string("0.9-old ") + ProgramVersion);
}

// The playback answers every call as recorded: the same run happens again, to the state hash.
TEST(ReplayPlayback, APlayedBackRunEndsInTheRecordedState) {
  // Run with and without checkpoints, because the extra events in the record must not change how
  // the game plays back.
  for (const bool checkpoints : {false, true}) {
    const Recorded recorded = RecordShortGame(checkpoints);
    const Replay replay = ParseReplay(recorded.File);
    // Compares the hash read back from the file with the one taken from the live state, before
    // playback is judged by it.
    EXPECT_EQ(replay.Header.StateHash, recorded.EndHash);
    EXPECT_EQ(replay.Header.Game, 1);
    EXPECT_EQ(replay.Header.Arrangement, 0);
    EXPECT_EQ(replay.Header.StartLevel, 1);
    std::optional<PlaybackHost::Divergence> divergence;
    EXPECT_EQ(PlayBack(replay, nullptr, &divergence), recorded.EndHash);
    // The message dereferences the optional, which is fine because it is evaluated only if the
    // check fails, and then there is a value.
    EXPECT_FALSE(divergence) << divergence->What;
  }
}

// A program that goes another way than the record (here: another seed) is told, at its tick.
TEST(ReplayPlayback, AProgramThatGoesAnotherWayIsNoticed) {
  // Checkpoints are recorded here so that the playback has hashes to compare along the way and not
  // just at the end.
  const Recorded recorded = RecordShortGame(true);
  Replay replay = ParseReplay(recorded.File);
  // Flips the lowest bit, so the seed is certain to differ. It is done on the parsed body, after
  // the file has been accepted.
  replay.Body.Seed ^= 1;
  const PlaybackStore store(replay.Body.Store);
  // Run here and not through PlayBack, because the host must still exist when it is asked for its
  // first mismatch.
  PlaybackHost host(replay.Body, {});
  try {
    RunProgram(host);
  } catch (const PlaybackOver&) {
  }
  ASSERT_TRUE(host.FirstMismatch());
  EXPECT_EQ(host.FirstMismatch()->Tick, 0);  // the generator's state differs from the start
  EXPECT_NE(std::find(host.FirstMismatch()->Sections.begin(), host.FirstMismatch()->Sections.end(),
                      "Random"),
            host.FirstMismatch()->Sections.end());
  // Read before the reset: the run went another way, so its end must differ as well.
  EXPECT_NE(GameStateHash(), recorded.EndHash);
  ResetAllState();
}

// The store file the run found is given back to the playback in a scratch folder; the player's
// own file is not touched.
TEST(ReplayPlayback, TheRecordedStoreFileIsUsedAndTheRealOneLeftAlone) {
  const ScratchFolder folder;
  const auto storePath = folder / "highscores.dat";
  StoredBlock block = InitialStoredBlock();
  block.Entries[0].Points = 30000;  // a table of its own...
  block.GameMode = 0;
  const auto blockFile = StoreFileBytes(block);
  WriteBytes(storePath, {blockFile.begin(), blockFile.end()});
  {
    // ...sealed by the reset-free check so the run accepts it.
    ResetAllState();
    SetStoreFilePath(storePath);
    ASSERT_TRUE(CheckStoredBlock(true));
    ResetAllState();
  }
  // Read after the check above, so that it holds the file as the check left it, not as it was
  // first written.
  const std::vector<uint8_t> before = ReadBytes(storePath);
  const StoreSnapshot snapshot = SnapshotStoreFile(storePath.string());
  ASSERT_EQ(snapshot.What, StoreSnapshot::Kind::Contents);
  EXPECT_EQ(snapshot.Bytes, before);
  {
    const PlaybackStore store(snapshot);
    // While the PlaybackStore lives, the program's store path points to a different file with the
    // same bytes.
    EXPECT_NE(StoreFilePath(), storePath);
    EXPECT_EQ(ReadBytes(StoreFilePath()), before);
  }
  // Read again after the PlaybackStore is gone, so a write to the player's file during its cleanup
  // would be noticed too.
  EXPECT_EQ(ReadBytes(storePath), before);
  EXPECT_EQ(SnapshotStoreFile("").What, StoreSnapshot::Kind::NoStore);
  // A missing file and a path that is a folder give different kinds, so that a record can tell "no
  // file yet" from "could not be read".
  EXPECT_EQ(SnapshotStoreFile((folder / "none").string()).What, StoreSnapshot::Kind::Absent);
  EXPECT_EQ(SnapshotStoreFile(folder.Path().string()).What, StoreSnapshot::Kind::Unreadable);
}

// Random damage to a good file: refused with a ReplayError or played to an end, never a crash or
// a hang.
TEST(ReplayFuzz, DamagedFilesNeverCrashOrHang) {
  const std::vector<uint8_t> good = RecordShortGame(false, 400).File;
  const std::string text(good.begin(), good.end());
  const size_t bodyAt = text.find("\n\n") + 2;
  const ReplayBody goodBody = ParseReplay(good).Body;
  // The body encoded again without header or seal, for the rounds that damage it before sealing.
  const std::vector<uint8_t> goodRaw = EncodeBody(goodBody);
  uint32_t state = 12345;
  // A generator with a fixed start, so a failing round can be repeated. The low 8 bits are dropped
  // because they repeat quickly in this kind of generator, and n == 0 is answered with 0 to avoid
  // a division by zero.
  const auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return n == 0 ? 0 : (state >> 8) % n;
  };
  int refused = 0;
  int played = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes;
    // 300 rounds give each of the three kinds of damage 100 tries.
    switch (round % 3) {
      case 0: {  // the file, bytes changed or cut
        bytes = good;
        // The limit is drawn again before each pass. k = 0 is always below it and k = 4 never is,
        // so between one and four bytes are written.
        for (int k = 0; k < 1 + static_cast<int>(next(4)); ++k) {
          bytes[next(static_cast<uint32_t>(bytes.size()))] = static_cast<uint8_t>(next(256));
        }
        // Cuts the file in about half of these rounds. The new size is below the old one and may
        // be 0, which gives an empty file.
        if (next(2)) bytes.resize(next(static_cast<uint32_t>(bytes.size())));
        break;
      }
      case 1: {  // a well-sealed body of changed or cut bytes, so the decoder sees the damage
        std::vector<uint8_t> raw = goodRaw;
        for (int k = 0; k < 1 + static_cast<int>(next(8)); ++k) {
          raw[next(static_cast<uint32_t>(raw.size()))] = static_cast<uint8_t>(next(256));
        }
        if (next(3) == 0) raw.resize(next(static_cast<uint32_t>(raw.size())));
        // The header is the good one and the file is put together anew around the changed body, so
        // the damage is not caught by the seal first.
        bytes = ReplayFileBytes(ParseReplayHeader(good), raw);
        break;
      }
      default: {  // a header followed by noise
        bytes.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(bodyAt));
        // Up to 299 bytes of noise; with none, the file is a header alone.
        for (uint32_t k = next(300); k > 0; --k) bytes.push_back(static_cast<uint8_t>(next(256)));
        break;
      }
    }
    // A ReplayError counts as refused whether it comes from parsing or from playback. `played` is
    // raised only after both have finished.
    try {
      const Replay replay = ParseReplay(bytes);
      PlayBack(replay);
      ++played;
    } catch (const ReplayError&) {
      ++refused;
    }
  }
  // Both counts must be above 0; otherwise the damage would have tried just one of the two
  // outcomes.
  EXPECT_GT(refused, 0);
  EXPECT_GT(played, 0);
}

// Makes a table entry with a fixed level mark and date. The name is copied without a length check,
// so it must fit the entry's fixed array.
HighScoreEntry TableEntry(const std::string& name, uint16_t points) {
  HighScoreEntry entry;
  entry.NameLength = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), entry.Name.begin());
  entry.Points = points;
  entry.LevelMark = 3;
  entry.Day = 22;
  entry.Month = 12;
  entry.Year = 126;
  return entry;
}

// Makes a header with a single entry, whose points also stand as the first player's score. `place`
// counts from 1, unlike the index into the table.
ReplayHeader HeaderWithEntry(const std::string& recorded, const HighScoreEntry& entry, int place) {
  ReplayHeader header;
  header.Recorded = recorded;
  header.Points[0] = entry.Points;
  header.Entries = {EntryOf(entry, place)};
  return header;
}

// Sorted because a directory iterator gives no fixed order, and the tests compare whole lists.
std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each game's replay is kept as last.kxr and, with a table entry, as a file of its own named by
// date, time, name and points; replays whose entries left the table go.
TEST(ReplayLibrary, KeepsTheLastGameAndTheTablesEntriesOnly) {
  const ScratchFolder scratch;
  const auto folder = scratch / "replays";
  const std::vector<uint8_t> body = EncodeBody(ReplayBody{});
  const HighScoreEntry anna = TableEntry("Anna", 9000);
  const HighScoreEntry bert = TableEntry("B/rt..", 7000);  // no folder names from the name
  const HighScoreEntry carl = TableEntry("Carl", 6000);

  const ReplayHeader first = HeaderWithEntry("2026-12-22 06:15:03", anna, 1);
  // KeepGameReplay returns a problem or nothing, so false means success. The table passed is the
  // one after the game, and the folder does not exist before this first call.
  EXPECT_FALSE(KeepGameReplay(folder, first, ReplayFileBytes(first, body),
                              std::vector<HighScoreEntry>{anna}));
  const ReplayHeader second = HeaderWithEntry("2026-12-22 07:01:00", bert, 2);
  EXPECT_FALSE(KeepGameReplay(folder, second, ReplayFileBytes(second, body),
                              std::vector<HighScoreEntry>{anna, bert}));
  // A file that is not a replay, which the later clean-up has to leave in place.
  WriteBytes(folder / "notes.txt", {'h', 'i'});
  // The time loses its colons. In "B/rt.." the slash and both dots become underscores, and one
  // more separates the points, which makes the three in "B_rt___7000".
  EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"2026-12-22_061503_Anna_9000.kxr",
                                                         "2026-12-22_070100_B_rt___7000.kxr",
                                                         "last.kxr", "notes.txt"}));
  EXPECT_EQ(FindEntryReplay(folder, bert), folder / "2026-12-22_070100_B_rt___7000.kxr");
  EXPECT_FALSE(FindEntryReplay(folder, carl));

  // Anna's entry has left the table: her replay goes; a game without an entry is only last.kxr.
  ReplayHeader third;
  third.Recorded = "2026-12-22 08:00:00";
  // Carl is in the table without a replay of his own, which must not count as a problem.
  EXPECT_FALSE(KeepGameReplay(folder, third, ReplayFileBytes(third, body),
                              std::vector<HighScoreEntry>{bert, carl}));
  EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"2026-12-22_070100_B_rt___7000.kxr",
                                                         "last.kxr", "notes.txt"}));
  // Each game replaced last.kxr in turn, so it now holds the third game, which has no file of its
  // own.
  EXPECT_EQ(ReadReplayHeaderFile(folder / "last.kxr").Recorded, "2026-12-22 08:00:00");
}

TEST(ReplayLibrary, AFolderThatCannotBeWrittenIsReported) {
  const ScratchFolder scratch;
  // An ordinary file stands where a parent folder is needed, so the replay folder cannot be
  // created below it.
  WriteBytes(scratch / "file", {1});
  ReplayHeader header;
  const auto problem = KeepGameReplay(scratch / "file" / "replays", header,
                                      ReplayFileBytes(header, EncodeBody(ReplayBody{})), {});
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("file"), std::string::npos) << *problem;
}

TEST(ReplayLibrary, AChoiceNamesTheLastGameATablePlaceOrAFile) {
  const ScratchFolder scratch;
  const auto folder = scratch / "replays";
  StoredBlock block = InitialStoredBlock();
  // Index 2 is place 3, the number used in the header and in the choice below.
  block.Entries[2] = TableEntry("Anna", 9000);
  const auto store = scratch / "highscores.dat";
  const auto bytes = StoreFileBytes(block);
  WriteBytes(store, {bytes.begin(), bytes.end()});
  const ReplayHeader header = HeaderWithEntry("2026-12-22 06:15:03", block.Entries[2], 3);
  ASSERT_FALSE(KeepGameReplay(folder, header, ReplayFileBytes(header, EncodeBody(ReplayBody{})),
                              block.Entries));
  EXPECT_EQ(ResolveReplay("last", store, folder), folder / "last.kxr");
  EXPECT_EQ(ResolveReplay("3", store, folder), folder / "2026-12-22_061503_Anna_9000.kxr");
  // A choice that is neither "last" nor a number is returned as a path, and the file need not
  // exist.
  EXPECT_EQ(ResolveReplay("some.kxr", store, folder), "some.kxr");
  // Place 4 is in the table but has no replay; 21 and 0 lie outside the 20 places.
  for (const char* choice : {"4", "21", "0"}) {
    EXPECT_THROW(ResolveReplay(choice, store, folder), ReplayError) << choice;
  }
}

// The runner's replay modes as a user runs them: verify, a changed header, a broken file, a table.
class ReplayRunnerBinary : public testing::HeadlessBinaryTest {};

TEST_F(ReplayRunnerBinary, VerifyTellsMatchDifferenceAndDamageApart) {
  Write("game.txt",
        "20 press space\n30 press s\n40 press 1\n100 press kp4\n105 press space\n"
        "400 press esc\n420 press esc\n");
  // Status 3 is what this run gives when --until-tick ends it; the replay must have been written
  // all the same.
  ASSERT_EQ(Run("--seed 5 --script game.txt --until-tick 800 --record game.kxr"), 3)
      << Read("stderr.out");
  EXPECT_EQ(Run("--replay game.kxr --verify"), 0) << Read("stderr.out");
  EXPECT_NE(Read("stdout.out").find("game.kxr: verified"), std::string::npos) << Read("stdout.out");

  // A header that claims more than the game made.
  std::string text = Read("game.kxr");
  const size_t points = text.find("points: ");
  // The length runs from "points: " up to the line end, which is kept, so the following header
  // line stays intact.
  text.replace(points, text.find('\n', points) - points, "points: 9999");
  Write("claims.kxr", text);
  EXPECT_EQ(Run("--replay claims.kxr --verify"), 1);
  EXPECT_NE(Read("stdout.out").find("MISMATCH: points"), std::string::npos) << Read("stdout.out");

  // A state trace as reference: a changed field is named with its tick.
  ASSERT_EQ(Run("--replay game.kxr --state-trace game.trace"), 0) << Read("stderr.out");
  std::string trace = Read("game.trace");
  const size_t line = trace.find("\"tick\":300,");
  ASSERT_NE(line, std::string::npos);
  // Searching from the line of tick 300 finds the first score at or after that tick, which is the
  // first player's.
  const size_t score = trace.find("\"Score\":", line);
  // The 8 skips "Score": with its quotes and colon, so the digit goes in front of the number: 0
  // becomes 10 and 120 becomes 1120.
  trace.insert(score + 8, "1");
  Write("changed.trace", trace);
  EXPECT_EQ(Run("--replay game.kxr --verify --reference changed.trace"), 1);
  EXPECT_NE(Read("stdout.out").find("tick 300: GameState.Players[0].Score"), std::string::npos)
      << Read("stdout.out");

  Write("cut.kxr", Read("game.kxr").substr(0, 200));
  // A file that cannot be read as a replay gives 2, apart from the 1 of a replay that reads well
  // but does not hold.
  EXPECT_EQ(Run("--replay cut.kxr --verify"), 2);
  EXPECT_NE(Read("stderr.out").find("cut.kxr: "), std::string::npos) << Read("stderr.out");
  EXPECT_EQ(Run("--replay missing.kxr --verify"), 2);
  EXPECT_NE(Read("stderr.out").find("missing.kxr"), std::string::npos) << Read("stderr.out");
  // Options that do not go together also give 2: a replay brings its own input and takes no
  // script, and --verify needs a replay to check.
  EXPECT_EQ(Run("--replay game.kxr --script game.txt"), 2);
  EXPECT_EQ(Run("--verify"), 2);
}

TEST_F(ReplayRunnerBinary, VerifyTableSaysForEachPlaceWhetherItsReplayHolds) {
  // A game that enters the table (level 0 cleared is not needed here: the table is edited so
  // the run's own entry is what is checked) is recorded with a store file of its own.
  const Recorded recorded = RecordShortGame(false);
  const Replay replay = ParseReplay(recorded.File);
  // Without entries in the header, no place has a replay; the default table says so 20 times.
  const StoredBlock block = InitialStoredBlock();
  const auto bytes = StoreFileBytes(block);
  WriteBytes(scratch_ / "highscores.dat", {bytes.begin(), bytes.end()});
  std::filesystem::create_directories(scratch_ / "replays");
  WriteBytes(scratch_ / "replays" / "last.kxr", recorded.File);
  // A place without a replay is reported but is no failure, so the status stays 0.
  EXPECT_EQ(Run("--verify-table --store highscores.dat --replays replays"), 0)
      << Read("stderr.out");
  const std::string out = Read("stdout.out");
  EXPECT_NE(out.find(" 1. Boss 12000: no replay\n"), std::string::npos) << out;
  EXPECT_NE(out.find("20. Boss 500: no replay\n"), std::string::npos) << out;

  // A replay that claims place 1's entry but plays to something else is a mismatch.
  ReplayHeader claims = replay.Header;
  claims.Entries = {EntryOf(block.Entries[0], 1)};
  // The body is the real short game, so the file parses and plays; just the claimed entry is
  // false.
  WriteBytes(scratch_ / "replays" / "claim.kxr", ReplayFileBytes(claims, EncodeBody(replay.Body)));
  EXPECT_EQ(Run("--verify-table --store highscores.dat --replays replays"), 1);
  EXPECT_NE(Read("stdout.out").find(" 1. Boss 12000: MISMATCH"), std::string::npos)
      << Read("stdout.out");
  EXPECT_EQ(Run("--verify-table --store nothing.dat --replays replays"), 2);
}

TEST_F(ReplayRunnerBinary, VerifyTableVerifiesAnEntryItsReplayMakes) {
  // A golden game that enters the table; the table it leaves behind becomes the store file.
  const std::filesystem::path golden =
      std::filesystem::path(KORVANEX_SOURCE_DIR) / "tests" / "replays" / "saucers.kxr";
  const Replay replay = ReadReplayFile(golden);
  // The test reads Entries[0] below, so the golden file must have exactly one entry.
  ASSERT_EQ(replay.Header.Entries.size(), 1u);
  {
    const PlaybackStore store(replay.Body.Store);
    PlaybackHost host(replay.Body, {});
    try {
      RunProgram(host);
    } catch (const PlaybackOver&) {
    }
  }
  // Stored is still the table the game left, and has to be turned into bytes before the reset.
  const auto bytes = StoreFileBytes(Stored);
  ResetAllState();
  WriteBytes(scratch_ / "highscores.dat", {bytes.begin(), bytes.end()});
  std::filesystem::create_directories(scratch_ / "replays");
  std::filesystem::copy_file(golden, scratch_ / "replays" / "saucers.kxr");
  EXPECT_EQ(Run("--verify-table --store highscores.dat --replays replays"), 0)
      << Read("stdout.out");
  const int place = replay.Header.Entries[0].Place;
  char line[16];
  // Places are padded to two characters, as in the listing: 7 gives " 7. " and 20 gives "20. ".
  std::snprintf(line, sizeof line, "%2d. ", place);
  const std::string out = Read("stdout.out");
  const size_t at = out.find(line);
  ASSERT_NE(at, std::string::npos) << out;
  // ": verified" is 10 characters, so this checks the start of the verdict after the name and
  // points and leaves the rest of the line open.
  EXPECT_EQ(out.substr(out.find(": ", at), 10), ": verified") << out;
}

}  // namespace
}  // namespace korvanex
