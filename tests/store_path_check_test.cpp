// The store path's check at start: what can never hold the table is named, nothing is created.
#include "store/store_path_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ScratchFolder;

TEST(StorePathCheck, NamesWhatCanNeverHoldTheTableAndCreatesNothing) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "folder");
  std::ofstream(folder / "table.dat") << "anything";
  std::ofstream(folder / "plain") << "a file where a folder should be";
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;     // under the scratch folder
    std::string problem;  // what the reason must say; empty: no problem
  };
  const std::vector<Case> cases = {
      {"table.dat", ""},
      {"missing.dat", ""},
      {"a/b/c/missing.dat", ""},
      {"fifo", ""},  // opened without waiting for a writer
      {"folder", "is a folder, not a file"},
      {"plain/x.dat", "its folder " + (folder / "plain").string() + " cannot be created: " +
                          (folder / "plain").string() + " is not a folder"},
      {"plain/a/b/x.dat", "its folder " + (folder / "plain/a/b").string() + " cannot be created: " +
                              (folder / "plain").string() + " is not a folder"},
  };
  for (const Case& c : cases) {
    const auto problem = StorePathProblem(folder / c.path);
    if (c.problem.empty()) {
      EXPECT_FALSE(problem) << c.path << ": " << *problem;
    } else {
      EXPECT_EQ(problem.value_or("(none)"), c.problem) << c.path;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "a"));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.dat"));
}

}  // namespace
}  // namespace korvanex
