// The end box's sweep picture: irregular patches in all sixteen colours from a fixed formula.
#include <limits>

#include "gameplay/end_box.h"

namespace korvanex {

namespace {

using Picture = std::array<uint8_t, SweepPictureWidth * SweepPictureHeight>;

// The patches are the regions nearest to a grid of seed points that are pushed about by small
// fixed offsets, so their edges run at odd angles.
constexpr int SeedColumns = 17;
constexpr int SeedRows = 4;

struct Seed {
  int X = 0;
  int Y = 0;
  uint8_t Colour = 0;
};

Seed SeedAt(int i, int j) {
  Seed seed;
  seed.X = i * 15 / 2 + (i * 37 + j * 17) % 5;
  seed.Y = j * 6 + (i * 23 + j * 29) % 5;
  // 5 and 16 share no factor, so the sixteen first columns of any row take all colours.
  seed.Colour = static_cast<uint8_t>((i * 5 + j * 7 + (i * j) % 3) % 16);
  return seed;
}

uint8_t PatchColour(int x, int y) {
  int nearest = std::numeric_limits<int>::max();
  uint8_t colour = 0;
  for (int j = 0; j < SeedRows; ++j) {
    for (int i = 0; i < SeedColumns; ++i) {
      const Seed seed = SeedAt(i, j);
      const int d = (x - seed.X) * (x - seed.X) + 2 * (y - seed.Y) * (y - seed.Y);
      if (d < nearest) {
        nearest = d;
        colour = seed.Colour;
      }
    }
  }
  return colour;
}

Picture MakePicture() {
  Picture picture{};
  for (int y = 0; y < SweepPictureHeight; ++y) {
    for (int x = 0; x < SweepPictureWidth; ++x) {
      picture[y * SweepPictureWidth + x] = PatchColour(x, y);
    }
  }
  return picture;
}

}  // namespace

const std::array<uint8_t, SweepPictureWidth * SweepPictureHeight>& SweepPicture() {
  static const Picture picture = MakePicture();
  return picture;
}

}  // namespace korvanex
