// The game's random generator: RandSeed = RandSeed * 134775813 + 1, results taken from the high
// bits.
#include "pc/random.h"

namespace korvanex {
namespace {
uint32_t randSeed = 0;

uint32_t NextSeed() {
  randSeed = randSeed * 134775813u + 1u;
  return randSeed;
}
}  // namespace

void Randomize(uint32_t seed) {
  randSeed = seed;
}

uint32_t RandomSeed() {
  return randSeed;
}

uint32_t Random(uint32_t n) {
  const uint64_t next = NextSeed();
  return static_cast<uint32_t>((next * n) >> 32);
}

Real RandomReal() {
  return static_cast<Real>(NextSeed()) / 4294967296.0;
}

}  // namespace korvanex
