// Saving, finding and pruning the replays of the table's entries.
#include "replay/replay_library.h"

#include <algorithm>
#include <cstdlib>

#include "pc/cp437.h"
#include "replay/game_summary.h"
#include "store/atomic_file.h"
#include "store/store_file.h"

namespace korvanex {
namespace {

// The replay files of the folder other than last.kxr, newest name first.
std::vector<std::filesystem::path> EntryReplayFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (path.extension() != ".kxr" || path.filename() == LastReplayName) continue;
    // Only plain files: a link is nobody's replay to judge or delete.
    if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
    files.push_back(path);
  }
  std::sort(files.begin(), files.end(), std::greater<>());
  return files;
}

}  // namespace

std::filesystem::path DefaultReplayFolder() {
  const std::filesystem::path store = DefaultStoreFilePath();
  if (store.empty()) return {};
  return store.parent_path() / "replays";
}

std::string EntryReplayName(const ReplayHeader& header, const ReplayEntry& entry) {
  std::string stamp;
  for (const char c : header.Recorded) {
    if (c == ' ') {
      stamp += '_';
    } else if (c != ':') {
      stamp += c;
    }
  }
  std::string name;
  for (const char c : entry.Name) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    name += plain ? c : '_';
  }
  if (name.empty()) name.push_back('_');
  return (stamp.empty() ? std::string("game") : stamp)
      .append("_")
      .append(name)
      .append("_")
      .append(std::to_string(entry.Points))
      .append(".kxr");
}

bool SameEntry(const ReplayEntry& replayEntry, const HighScoreEntry& tableEntry) {
  ReplayEntry table = EntryOf(tableEntry, replayEntry.Place);
  return table == replayEntry;
}

namespace {

AtomicWriteOptions ReplayWriteOptions() {
  AtomicWriteOptions options;
  options.CreateFolders = true;
  options.ReplaceLinks = true;
  return options;
}

// Whether the library wrote the file: its header reads, and its name is the one the library gives
// one of the header's entries (with the number a second file of the same name gets).
bool WrittenByTheLibrary(const std::filesystem::path& path, const ReplayHeader& header) {
  const std::string name = path.filename().string();
  for (const ReplayEntry& entry : header.Entries) {
    const std::string own = EntryReplayName(header, entry);
    if (name == own) return true;
    const std::string stem = own.substr(0, own.size() - 4);
    for (int n = 2; n < 10; ++n) {
      if (name == stem + "-" + std::to_string(n) + ".kxr") return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> KeepLastReplay(const std::filesystem::path& folder,
                                          std::span<const uint8_t> file) {
  if (const auto error = WriteFileAtomically(folder / LastReplayName, file, ReplayWriteOptions())) {
    return error->Message();
  }
  return std::nullopt;
}

std::optional<std::string> KeepGameReplay(const std::filesystem::path& folder,
                                          const ReplayHeader& header, std::span<const uint8_t> file,
                                          std::span<const HighScoreEntry> table) {
  std::optional<std::string> problem = KeepLastReplay(folder, file);
  const auto inTable = [&table](const ReplayEntry& entry) {
    return std::any_of(table.begin(), table.end(),
                       [&entry](const HighScoreEntry& kept) { return SameEntry(entry, kept); });
  };
  for (const ReplayEntry& entry : header.Entries) {
    // An entry that is not in the table (pushed out already, or never written) gets no file.
    if (!inTable(entry)) continue;
    const std::filesystem::path first = folder / EntryReplayName(header, entry);
    std::filesystem::path path = first;
    // Two entries of one game at the same points and name (both players) get a file each; a name
    // taken by anything else (a link, say) is left alone.
    std::error_code error;
    for (int n = 2; n < 10 && std::filesystem::exists(std::filesystem::symlink_status(path, error));
         ++n) {
      path = folder / (first.stem().string() + "-" + std::to_string(n) + ".kxr");
    }
    if (const auto failed = WriteFileAtomically(path, file, ReplayWriteOptions());
        failed && !problem) {
      problem = failed->Message();
    }
  }
  if (problem) return problem;

  // The library's own replays whose entries have all left the table go; anything else stays.
  for (const std::filesystem::path& path : EntryReplayFiles(folder)) {
    ReplayHeader replay;
    try {
      replay = ReadReplayHeaderFile(path);
    } catch (const ReplayError&) {
      continue;  // not one of ours to judge
    }
    if (!WrittenByTheLibrary(path, replay)) continue;
    if (std::any_of(replay.Entries.begin(), replay.Entries.end(), inTable)) continue;
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error && !problem) problem = path.string() + ": " + error.message();
  }
  return problem;
}

std::vector<std::filesystem::path> FindEntryReplays(const std::filesystem::path& folder,
                                                    const HighScoreEntry& entry) {
  std::vector<std::filesystem::path> found;
  for (const std::filesystem::path& path : EntryReplayFiles(folder)) {
    try {
      const ReplayHeader header = ReadReplayHeaderFile(path);
      if (std::any_of(header.Entries.begin(), header.Entries.end(),
                      [&entry](const ReplayEntry& mark) { return SameEntry(mark, entry); })) {
        found.push_back(path);
      }
    } catch (const ReplayError&) {
    }
  }
  return found;
}

std::optional<std::filesystem::path> FindEntryReplay(const std::filesystem::path& folder,
                                                     const HighScoreEntry& entry) {
  std::vector<std::filesystem::path> found = FindEntryReplays(folder, entry);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::filesystem::path ResolveReplay(const std::string& choice, const std::filesystem::path& store,
                                    const std::filesystem::path& folder) {
  if (choice == "last") return folder / LastReplayName;
  int place = 0;
  const bool number = !choice.empty() && choice.size() <= 2 &&
                      choice.find_first_not_of("0123456789") == std::string::npos;
  if (!number) return choice;
  place = std::stoi(choice);
  if (place < 1 || place > HighScoreEntryCount) {
    throw ReplayError("--replay " + choice + ": a place of the table is 1 to 20");
  }
  const StoreFileView view = ReadStoreFile(store);
  if (!view.Block) throw ReplayError(store.string() + ": holds no high-score table");
  const HighScoreEntry entry = StoredBlock::FromBytes(*view.Block).Entries[place - 1];
  if (auto file = FindEntryReplay(folder, entry)) return *file;
  const std::string name(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
  throw ReplayError("place " + choice + " (" + Cp437ToUtf8(name) + ", " +
                    std::to_string(entry.Points) + ") has no replay in " + folder.string());
}

}  // namespace korvanex
