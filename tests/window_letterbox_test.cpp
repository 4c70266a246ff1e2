// Tests of where the window puts its 4:3 picture and how large the window starts.
#include <gtest/gtest.h>

#include <climits>

#include "picture/letterbox.h"

namespace korvanex {
namespace {

TEST(WindowLetterbox, KeepsFourToThreeCentredWithBlackBars) {
  struct Case {
    int Width, Height;
    PictureRect Expected;
  };
  const Case cases[] = {
      {1280, 960, {0, 0, 1280, 960}},      // a whole multiple fills the window
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
      {641, 480, {0, 0, 640, 480}},        // an odd spare column goes to the right
      {1, 1, {0, 0, 1, 1}},
      {3, 1, {1, 0, 1, 1}},
      {0, 480, {}},
      {640, -1, {}},
      {INT_MAX, INT_MAX, {0, 268435456, INT_MAX, 1610612735}},  // no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LetterboxRect(c.Width, c.Height), c.Expected) << c.Width << " x " << c.Height;
  }
}

TEST(WindowLetterbox, PictureAlwaysFitsInsideTheOutput) {
  for (int width = 1; width < 700; width += 7) {
    for (int height = 1; height < 700; height += 11) {
      const PictureRect rect = LetterboxRect(width, height);
      EXPECT_GE(rect.X, 0);
      EXPECT_GE(rect.Y, 0);
      EXPECT_LE(rect.X + rect.Width, width);
      EXPECT_LE(rect.Y + rect.Height, height);
      // Within one pixel of 4:3.
      EXPECT_LE(std::abs(rect.Width * 3 - rect.Height * 4), 4) << width << " x " << height;
    }
  }
}

TEST(WindowLetterbox, StartsAtTwiceTheScreenOrTheLargestWholeMultipleThatFits) {
  struct Case {
    int UsableWidth, UsableHeight;
    int Width, Height;
  };
  const Case cases[] = {
      {3840, 2100, 1280, 960},  // room for more: still twice
      {1600, 1170, 1280, 960},
      {1366, 740, 640, 480},  // a laptop: once
      {1280, 959, 640, 480},
      {600, 400, 533, 400},  // smaller than the screen: the largest 4:3 size that fits
      {2, 2, 4, 3},
      {0, 0, 1280, 960},  // unknown desktop
  };
  for (const Case& c : cases) {
    const PictureRect size = InitialWindowSize(c.UsableWidth, c.UsableHeight);
    EXPECT_EQ(size.Width, c.Width) << c.UsableWidth << " x " << c.UsableHeight;
    EXPECT_EQ(size.Height, c.Height) << c.UsableWidth << " x " << c.UsableHeight;
  }
}

TEST(WindowLetterbox, AScaleTooBigForTheScreenTakesTheLargestThatFits) {
  struct Case {
    int Requested, UsableWidth, UsableHeight, Scale;
  };
  const Case cases[] = {
      {3, 1920, 1080 - 32, 2},  // 1920 x 1440 would put the title bar off a full HD screen
      {2, 1920, 1048, 2},
      {16, 3840, 2160 - 32, 4},
      {3, 1920, 1440, 3},  // exactly fits
      {3, 1919, 1440, 2},
      {2, 600, 400, 1},  // nothing fits: once, as small as it gets
      {5, 0, 0, 5},      // unknown desktop: as asked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittingScale(c.Requested, c.UsableWidth, c.UsableHeight), c.Scale)
        << c.Requested << " on " << c.UsableWidth << " x " << c.UsableHeight;
  }
}

}  // namespace
}  // namespace korvanex
