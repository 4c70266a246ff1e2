// What the store did in this run: whether the store file is loaded, and a reset waiting for it.
#pragma once

namespace korvanex {

struct StoreRunState {
  // The store file has been looked at (first check of the run).
  bool Loaded = false;
  // The table was reset to its defaults before the store file was loaded: the reset is applied
  // again on top of the loaded block, as if the run had started with the file's bytes.
  bool ResetBeforeLoad = false;
};

extern StoreRunState StoreRun;

}  // namespace korvanex
