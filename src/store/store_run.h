// The store file in this run: loaded once, before the block is first used, and what the run
// changed since.
#pragma once

#include "store/stored_block.h"

namespace korvanex {

// What the run knows of the store file beyond the live block (reset for a fresh run).
struct StoreRunState {
  bool Loaded = false;  // the store file has been looked at
  // The block as the store file held it when the run loaded or last wrote it: what this run
  // changed is the difference to the live block.
  StoredBlock Base = InitialStoredBlock();
  // The defaults went over the table in memory (a Shift key held at start-up): a seal then writes
  // the table as it is instead of merging it.
  bool TableReset = false;
  // The table and settings as this run last wrote them (or loaded them): a write while the run
  // goes on is needed only when the live block differs.
  StoredBlock Kept = InitialStoredBlock();
};
extern StoreRunState StoreRun;

// The first use of the block in a run takes the block the store file holds (making the file from
// the block as first built when there is none), as if the run had started with the file's bytes;
// later calls, and runs without a store file, do nothing.
void LoadStoreFileOnce();

}  // namespace korvanex
