// Three-way merge of the stored block: this run's new entries and settings over the file's.
#include "store/store_merge.h"

#include <algorithm>
#include <vector>

namespace korvanex {
namespace {

using Entries = std::vector<HighScoreEntry>;

// The entries of `from` that `without` does not hold, each counted as often as it stands, in the
// order of `from`.
Entries EntriesNotIn(const Entries& from, Entries without) {
  Entries rest;
  for (const HighScoreEntry& entry : from) {
    const auto match = std::find(without.begin(), without.end(), entry);
    if (match != without.end()) {
      without.erase(match);
    } else {
      rest.push_back(entry);
    }
  }
  return rest;
}

}  // namespace

StoredBlock MergeStoredBlocks(const StoredBlock& base, const StoredBlock& ours,
                              const StoredBlock& onDisk) {
  const Entries baseEntries(base.Entries.begin(), base.Entries.end());
  const Entries ourEntries(ours.Entries.begin(), ours.Entries.end());
  Entries table(onDisk.Entries.begin(), onDisk.Entries.end());
  // What the other copy entered meanwhile: an equal entry of ours is the same one.
  const Entries theirs = EntriesNotIn(table, baseEntries);
  const Entries fresh = EntriesNotIn(EntriesNotIn(ourEntries, baseEntries), theirs);
  // Lowest first, so of two equal scores of this run the later (standing higher) ends up higher.
  for (auto entry = fresh.rbegin(); entry != fresh.rend(); ++entry) {
    const auto place = std::find_if(table.begin(), table.end(), [&](const HighScoreEntry& other) {
      return entry->Points >= other.Points;
    });
    table.insert(place, *entry);
  }

  StoredBlock merged = onDisk;
  merged.Marker = StoredBlockMarker;
  std::copy_n(table.begin(), HighScoreEntryCount, merged.Entries.begin());
  // Nobody else changed the table: it is this run's, whatever this run did to it.
  if (onDisk.Entries == base.Entries) merged.Entries = ours.Entries;
  if (ours.SoundLevel != base.SoundLevel) merged.SoundLevel = ours.SoundLevel;
  if (ours.GameMode != base.GameMode) merged.GameMode = ours.GameMode;
  merged.Checksum = ours.Checksum;
  return merged;
}

}  // namespace korvanex
