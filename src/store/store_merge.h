// Merging what this run changed in the stored block into the block the store file holds now, so
// two copies of the game sharing one store keep each other's work.
#pragma once

#include "store/stored_block.h"

namespace korvanex {

// The block to write: `onDisk` (the store file's block now) with this run's changes since `base`
// (the file's block when this run last read or wrote it) taken over from `ours`. A table nobody
// else changed (onDisk's entries are base's) is ours as it stands. Otherwise entries that are
// in ours and not in base are entered into onDisk's table as the game enters a new score (above
// the first entry it reaches, so an equal score goes above the older entry), each once; an entry
// that onDisk already gained since base is not entered again. A setting that differs between base
// and ours is ours, else onDisk's. The marker is the block's own; the checksum is left for the
// seal.
StoredBlock MergeStoredBlocks(const StoredBlock& base, const StoredBlock& ours,
                              const StoredBlock& onDisk);

}  // namespace korvanex
