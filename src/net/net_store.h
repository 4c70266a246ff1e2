// Each side's own store file after a net game: the game plays from player 1's table in a scratch
// copy, and the entries it makes there are merged into this side's own file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/stored_block.h"

namespace korvanex {

class NetStoreMerge {
 public:
  // `own` is this side's store file (empty: none); `scratch` the copy the net game plays on.
  NetStoreMerge(std::filesystem::path own, std::filesystem::path scratch);

  // The scratch copy has just been written: what the game changed since it was last looked at
  // goes into the own file, through the merge two copies of the game sharing a store do. Answers
  // a problem for standard error, if any.
  std::optional<std::string> TakeOver();

 private:
  std::filesystem::path own_;
  std::filesystem::path scratch_;
  // The scratch copy's block as last taken over (as the game started, at first).
  std::optional<StoredBlock> base_;
};

// A net game that broke off never reaches the program's exit, where a changed table is written:
// what it earned is written now (into the scratch copy, and from there into the own file).
std::optional<std::string> KeepEarnedScores(NetStoreMerge& merge);

}  // namespace korvanex
