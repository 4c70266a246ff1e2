// The random generator gives the same sequence on every build and stays within its ranges.
#include "pc/random.h"

#include <gtest/gtest.h>

namespace korvanex {
namespace {

TEST(RandomTest, SameSeedSameSequence) {
  Randomize(12345);
  const uint32_t first = Random(1000);
  const Real second = RandomReal();
  Randomize(12345);
  EXPECT_EQ(Random(1000), first);
  EXPECT_EQ(RandomReal(), second);
}

TEST(RandomTest, KnownValuesOfTheGenerator) {
  Randomize(0);
  // seed becomes 1, then 134775814: the results come from the high bits of seed * n.
  EXPECT_EQ(Random(100), 0u);
  EXPECT_EQ(RandomSeed(), 1u);
  EXPECT_EQ(Random(4294967295u), 134775813u);
}

TEST(RandomTest, RangesHold) {
  Randomize(7);
  for (int i = 0; i < 10000; ++i) {
    EXPECT_LT(Random(5), 5u);
    const Real r = RandomReal();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
  EXPECT_EQ(Random(0), 0u);
}

}  // namespace
}  // namespace korvanex
