// The store file in this run: loaded once, before the block is first used.
#pragma once

namespace korvanex {

// Whether this run has loaded the store file yet (cleared for a fresh run).
extern bool StoreFileLoaded;

// The first use of the block in a run takes the block the store file holds (making the file from
// the block as first built when there is none), as if the run had started with the file's bytes;
// later calls, and runs without a store file, do nothing.
void LoadStoreFileOnce();

}  // namespace korvanex
