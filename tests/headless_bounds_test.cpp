// The headless runner's own inputs: a script in any order plays as sorted, and a reference trace
// that is no plain file, or too large, is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "headless/state_trace.h"
#include "headless_binary_support.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ScratchFolder;

class HeadlessBounds : public testing::HeadlessBinaryTest {};

TEST_F(HeadlessBounds, AScriptInAnyOrderPlaysAsSorted) {
  // Two lines at one tick keep their order; the rest comes reversed.
  const std::vector<std::string> lines = {"20 press space", "40 press 1",    "80 press kp4",
                                          "80 press space", "90 type ab",    "95 down kp6",
                                          "120 up kp6",     "130 press esc", "150 press esc"};
  std::string sorted;
  std::string reversed;
  for (const std::string& line : lines) sorted += line + "\n";
  for (size_t i = lines.size(); i-- > 0;) {
    if (i == 3) {
      reversed += lines[2] + "\n" + lines[3] + "\n";
      --i;
    } else {
      reversed += lines[i] + "\n";
    }
  }
  Write("sorted.txt", sorted);
  Write("reversed.txt", reversed);
  for (const char* name : {"sorted", "reversed"}) {
    EXPECT_EQ(Run(std::string("--seed 3 --until-tick 200 --script ") + name +
                  ".txt --state-at 199:" + name + ".json"),
              3)
        << Read("stderr.out");
  }
  EXPECT_FALSE(Read("sorted.json").empty());
  EXPECT_EQ(Read("sorted.json"), Read("reversed.json"));
}

TEST_F(HeadlessBounds, AReferenceIsReadOnlyFromAPlainFileOfBoundedSize) {
  Write("game.txt", "20 press space\n");
  ASSERT_EQ(Run("--seed 5 --script game.txt --until-tick 100 --record game.kxr"), 3);
  std::filesystem::create_symlink("/dev/zero", scratch_ / "zero.trace");
  {
    std::ofstream huge(scratch_ / "huge.trace", std::ios::binary);
    huge.seekp(static_cast<std::streamoff>(StateTraceReferenceLimit));
    huge.put('\n');
  }
  for (const char* name : {"zero.trace", "huge.trace"}) {
    EXPECT_EQ(Run(std::string("--replay game.kxr --verify --reference ") + name), 2) << name;
    EXPECT_NE(Read("stderr.out").find(name), std::string::npos) << Read("stderr.out");
  }
}

}  // namespace
}  // namespace korvanex
