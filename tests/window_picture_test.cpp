// Tests of how the window scales a picture into its pixels and redraws only what changed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "picture/picture_scaler.h"

namespace korvanex {
namespace {

// Colour index n shows as pixel value 0x100 + n, so that a test can read indices back.
std::array<uint32_t, 16> TestPalette() {
  std::array<uint32_t, 16> palette{};
  for (uint32_t i = 0; i < palette.size(); ++i) palette[i] = 0x100 + i;
  return palette;
}

struct Window {
  Window(int width, int height)
      : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, 0xDEAD) {}
  PictureScaler::Target Target() { return {Pixels.data(), Width, Height, Width}; }
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  int Width;
  int Height;
  std::vector<uint32_t> Pixels;
};

// A picture with a different colour in every 10 x 10 block.
std::vector<uint8_t> Checkers(int width, int height) {
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture[y * width + x] = static_cast<uint8_t>((x / 10 + y / 10) % 16);
  }
  return picture;
}

class WindowPictureScaler : public ::testing::Test {
 protected:
  void SetUp() override { scaler.SetPalette(TestPalette()); }
  PictureScaler scaler;
};

TEST_F(WindowPictureScaler, WholeMultipleGivesEvenBlocksWithoutBars) {
  const std::vector<uint8_t> picture = Checkers(640, 480);
  Window window(1280, 960);
  const auto changed = scaler.Draw(picture, 640, 480, window.Target());
  ASSERT_EQ(changed.size(), 1U);
  EXPECT_EQ(changed[0], (PictureRect{0, 0, 1280, 960}));
  for (int y = 0; y < 960; y += 7) {
    for (int x = 0; x < 1280; x += 5) {
      EXPECT_EQ(window.At(x, y), 0x100U + picture[(y / 2) * 640 + x / 2]) << x << "," << y;
    }
  }
}

TEST_F(WindowPictureScaler, TextPictureFillsTheSameFourToThreePlaceWithBlackBars) {
  // The 640 x 400 text picture in a wide window: stretched to 4:3, black left and right.
  const std::vector<uint8_t> picture(640 * 400, 15);
  Window window(1000, 600);
  scaler.Draw(picture, 640, 400, window.Target());
  const PictureRect place = LetterboxRect(1000, 600);  // 800 x 600 at x 100
  EXPECT_EQ(window.At(place.X - 2, 300), 0x100U);
  EXPECT_EQ(window.At(place.X, 0), 0x10FU);
  EXPECT_EQ(window.At(place.X + place.Width - 1, 599), 0x10FU);
  EXPECT_EQ(window.At(place.X + place.Width + 1, 300), 0x100U);
  EXPECT_EQ(window.At(0, 0), 0x100U);
}

TEST_F(WindowPictureScaler, RedrawsOnlyTheChangedTilesAndMatchesAFullDraw) {
  struct Case {
    Scaling Mode;
    int Width, Height;
  };
  const Case cases[] = {{Scaling::Sharp, 1000, 700},   {Scaling::Sharp, 1920, 1080},
                        {Scaling::Nearest, 1000, 700}, {Scaling::Integer, 1920, 1080},
                        {Scaling::Sharp, 1280, 960},   {Scaling::Sharp, 3840, 2160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.Mode) << " " << c.Width << "x" << c.Height);
    std::vector<uint8_t> picture = Checkers(640, 480);
    scaler.SetScaling(c.Mode);
    Window window(c.Width, c.Height);
    scaler.Draw(picture, 640, 480, window.Target());
    picture[100 * 640 + 200] = 9;                                 // one pixel
    picture[470 * 640 + 639] = 3;                                 // the bottom right corner
    for (int x = 300; x < 340; ++x) picture[250 * 640 + x] = 12;  // a line across tiles
    const auto changed = scaler.Draw(picture, 640, 480, window.Target());
    ASSERT_EQ(changed.size(), 3U);
    const PictureRect place = PicturePlace(c.Mode, c.Width, c.Height);
    const double scale = place.Width / 640.0;
    // Each no wider than the line and one picture row high.
    for (const PictureRect& rect : changed) {
      EXPECT_LE(rect.Width, 40 * scale + 2);
      EXPECT_LE(rect.Height, scale + 2);
    }
    // The same as drawing the new picture from scratch.
    PictureScaler fresh;
    fresh.SetPalette(TestPalette());
    fresh.SetScaling(c.Mode);
    Window reference(c.Width, c.Height);
    fresh.Draw(picture, 640, 480, reference.Target());
    EXPECT_EQ(window.Pixels, reference.Pixels);
    // Nothing changed: nothing to send.
    EXPECT_TRUE(scaler.Draw(picture, 640, 480, window.Target()).empty());
  }
}

// A window's pixels built only from rectangles drawn on their own, as a display without a picture
// of the whole window gets them: after any change, the same as drawing the whole window anew; and
// the rectangles of a thin outline cover little more than its pixels.
TEST_F(WindowPictureScaler, RectanglesDrawnOnTheirOwnMakeTheWholeWindow) {
  struct Case {
    Scaling Mode;
    int Width, Height, PictureHeight;
  };
  const Case cases[] = {{Scaling::Sharp, 3840, 2160, 480},  {Scaling::Sharp, 1920, 1080, 480},
                        {Scaling::Sharp, 1280, 960, 480},   {Scaling::Integer, 1920, 1080, 480},
                        {Scaling::Nearest, 1000, 700, 480}, {Scaling::Sharp, 1000, 600, 400},
                        {Scaling::Integer, 1920, 1080, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Mode) << " " << c.Width << "x" << c.Height
                                    << " picture height " << c.PictureHeight);
    scaler.SetScaling(c.Mode);
    Window window(c.Width, c.Height);
    auto apply = [&](const PictureScaler::Changes& changes) {
      if (changes.Whole) {
        for (const PictureScaler::Fill& fill : scaler.Surroundings()) {
          for (int y = fill.Rect.Y; y < fill.Rect.Y + fill.Rect.Height; ++y) {
            for (int x = fill.Rect.X; x < fill.Rect.X + fill.Rect.Width; ++x)
              window.Pixels[static_cast<size_t>(y) * c.Width + x] = 0x100U + fill.Colour;
          }
        }
      }
      int64_t area = 0;
      for (const PictureRect& rect : changes.Rects) {
        std::vector<uint32_t> own(static_cast<size_t>(rect.Width) * rect.Height, 0xBAD);
        scaler.DrawRect(rect, own.data(), rect.Width);
        for (int y = 0; y < rect.Height; ++y) {
          for (int x = 0; x < rect.Width; ++x) {
            window.Pixels[static_cast<size_t>(rect.Y + y) * c.Width + rect.X + x] =
                own[static_cast<size_t>(y) * rect.Width + x];
          }
        }
        area += static_cast<int64_t>(rect.Width) * rect.Height;
      }
      return area;
    };
    auto matchesFreshDraw = [&](const std::vector<uint8_t>& picture) {
      PictureScaler fresh;
      fresh.SetPalette(TestPalette());
      fresh.SetScaling(c.Mode);
      Window reference(c.Width, c.Height);
      fresh.Draw(picture, 640, c.PictureHeight, reference.Target());
      return window.Pixels == reference.Pixels;
    };
    std::vector<uint8_t> picture = Checkers(640, c.PictureHeight);
    const auto first = scaler.Update(picture, 640, c.PictureHeight, c.Width, c.Height);
    EXPECT_TRUE(first.Whole);
    apply(first);
    EXPECT_TRUE(matchesFreshDraw(picture));
    // A hollow 64 x 64 square, a pixel at each corner of the picture, a row across it.
    for (int i = 0; i < 64; ++i) {
      picture[(100) * 640 + 200 + i] = 14;
      picture[(163) * 640 + 200 + i] = 14;
      picture[(100 + i) * 640 + 200] = 14;
      picture[(100 + i) * 640 + 263] = 14;
    }
    for (const int corner : {0, 639, (c.PictureHeight - 1) * 640, c.PictureHeight * 640 - 1})
      picture[corner] = 13;
    const auto changes = scaler.Update(picture, 640, c.PictureHeight, c.Width, c.Height);
    EXPECT_FALSE(changes.Whole);
    const int64_t area = apply(changes);
    EXPECT_TRUE(matchesFreshDraw(picture));
    for (int x = 0; x < 640; ++x) picture[300 * 640 + x] = 15;
    apply(scaler.Update(picture, 640, c.PictureHeight, c.Width, c.Height));
    EXPECT_TRUE(matchesFreshDraw(picture));
    // The square's outline is 252 of its 4096 pixels; the rectangles drawn for it and the corners
    // cover no more than a third of the square's place.
    const PictureRect& place = scaler.Place();
    const double squareArea = 64.0 * place.Width / 640 * 64.0 * place.Height / c.PictureHeight;
    EXPECT_LT(static_cast<double>(area), squareArea / 3) << squareArea;
    EXPECT_TRUE(scaler.Update(picture, 640, c.PictureHeight, c.Width, c.Height).Rects.empty());
  }
}

// The colour index a test pixel shows, or -1 for a mix of two.
int IndexOf(uint32_t pixel) {
  return pixel >= 0x100 && pixel <= 0x10F ? static_cast<int>(pixel - 0x100) : -1;
}

// Along `length` window pixels from (x, y) in steps (dx, dy), showing `pictureLength` picture
// pixels: never two mixed pixels side by side (an edge is at most one pixel wide), a mix lies
// between the two colours, and every picture pixel keeps whole pixels of its own (its width less
// at most the two mixed edge pixels).
void CheckEvenPixelsAlong(const Window& window, int x, int y, int dx, int dy, int length,
                          int pictureLength, double scale) {
  std::vector<int> pure(static_cast<size_t>(pictureLength), 0);
  int previous = 0;
  for (int i = 0; i < length; ++i) {
    const uint32_t pixel = window.At(x + i * dx, y + i * dy);
    const int index = IndexOf(pixel);
    EXPECT_FALSE(index < 0 && previous < 0) << window.Width << " at " << i;
    EXPECT_TRUE(index >= 0 || ((pixel & 0xFF) > 0x00 && (pixel & 0xFF) < 0x0F))
        << window.Width << " at " << i;
    previous = index;
    if (index >= 0) ++pure[static_cast<size_t>(i) * pictureLength / length];
  }
  for (int p = 0; p < pictureLength; ++p) {
    EXPECT_GE(pure[p], static_cast<int>(scale) - 1) << window.Width << " picture pixel " << p;
  }
}

TEST_F(WindowPictureScaler, SharpScalingKeepsPixelsEvenAndMixesOnlyTheirEdges) {
  // Single-pixel stripes of colours 0 and 15, the hardest case, at 2.25 times (fullscreen
  // 1920 x 1080) and a little over once.
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{700, 525}}) {
    std::vector<uint8_t> picture(640 * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) picture[y * 640 + x] = ((x + y) % 2) * 15;
    }
    Window window(width, height);
    scaler.Draw(picture, 640, 480, window.Target());
    const PictureRect place = LetterboxRect(width, height);
    const double scale = place.Width / 640.0;
    // Across the middle row and down the middle column.
    CheckEvenPixelsAlong(window, place.X, place.Y + place.Height / 2, 1, 0, place.Width, 640,
                         scale);
    CheckEvenPixelsAlong(window, place.X + place.Width / 2, place.Y, 0, 1, place.Height, 480,
                         scale);
  }
  // At a whole multiple nothing is mixed.
  std::vector<uint8_t> stripes(640 * 480);
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<uint8_t>((i % 2) * 15);
  Window exact(1920, 1440);
  scaler.Draw(stripes, 640, 480, exact.Target());
  for (uint32_t pixel : exact.Pixels) ASSERT_GE(IndexOf(pixel), 0);
}

TEST_F(WindowPictureScaler, IntegerAndNearestScalingNeverMix) {
  std::vector<uint8_t> picture = Checkers(640, 480);
  picture[0] = 5;
  for (const Scaling mode : {Scaling::Integer, Scaling::Nearest}) {
    scaler.SetScaling(mode);
    Window window(1920, 1080);
    scaler.Draw(picture, 640, 480, window.Target());
    const PictureRect place = PicturePlace(mode, 1920, 1080);
    for (int y = place.Y; y < place.Y + place.Height; y += 3) {
      for (int x = place.X; x < place.X + place.Width; x += 3) {
        const size_t source = static_cast<size_t>((y - place.Y) * 480 / place.Height) * 640 +
                              (x - place.X) * 640 / place.Width;
        ASSERT_EQ(IndexOf(window.At(x, y)), picture[source]) << x << "," << y;
      }
    }
  }
  // Integer: twice the screen in the middle of 1920 x 1080, bars on all four sides.
  EXPECT_EQ(PicturePlace(Scaling::Integer, 1920, 1080), (PictureRect{320, 60, 1280, 960}));
  EXPECT_EQ(PicturePlace(Scaling::Integer, 1280, 960), (PictureRect{0, 0, 1280, 960}));
  EXPECT_EQ(PicturePlace(Scaling::Integer, 600, 400), LetterboxRect(600, 400));
}

TEST_F(WindowPictureScaler, IntegerScalingShowsTheTextScreenWithEvenRows) {
  // Twice the screen: the text's 640 columns double exactly, its 400 rows become 960, 2.4 each.
  std::vector<uint8_t> stripes(640 * 400);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) stripes[y * 640 + x] = ((x + y) % 2) * 15;
  }
  scaler.SetScaling(Scaling::Integer);
  Window window(1920, 1080);
  scaler.Draw(stripes, 640, 400, window.Target());
  const PictureRect place = PicturePlace(Scaling::Integer, 1920, 1080);
  for (int x = place.X; x < place.X + place.Width; ++x) {
    ASSERT_GE(IndexOf(window.At(x, place.Y + 1)), 0) << x;  // the first row is no edge
  }
  CheckEvenPixelsAlong(window, place.X + 3, place.Y, 0, 1, place.Height, 400, 2.4);
}

TEST_F(WindowPictureScaler, FrameInColourEightSurroundsThePictureInTheBarsOnly) {
  const std::vector<uint8_t> picture(640 * 480, 1);
  struct Case {
    Scaling Mode;
    int Width, Height;
    bool Frame;
  };
  const Case cases[] = {{Scaling::Integer, 1920, 1080, true},
                        {Scaling::Sharp, 1920, 1080, true},
                        {Scaling::Sharp, 1000, 1000, true},
                        {Scaling::Sharp, 1280, 960, true},
                        {Scaling::Integer, 1920, 1080, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Mode) << " " << c.Width << "x" << c.Height
                                    << " frame " << c.Frame);
    scaler.SetScaling(c.Mode);
    scaler.SetFrame(c.Frame);
    Window window(c.Width, c.Height);
    scaler.Draw(picture, 640, 480, window.Target());
    const PictureRect p = PicturePlace(c.Mode, c.Width, c.Height);
    int grey = 0;
    for (int y = 0; y < c.Height; ++y) {
      for (int x = 0; x < c.Width; ++x) {
        const bool inside = x >= p.X && x < p.X + p.Width && y >= p.Y && y < p.Y + p.Height;
        const bool onFrame =
            !inside && x >= p.X - 1 && x <= p.X + p.Width && y >= p.Y - 1 && y <= p.Y + p.Height;
        const int index = IndexOf(window.At(x, y));
        if (inside) {
          ASSERT_EQ(index, 1) << x << "," << y;  // the picture is never drawn over
        } else if (onFrame && c.Frame) {
          ASSERT_EQ(index, 8) << x << "," << y;
          ++grey;
        } else {
          ASSERT_EQ(index, 0) << x << "," << y;
        }
      }
    }
    if (c.Frame && p.Width < c.Width) {
      EXPECT_GE(grey, 2 * p.Height);
    }
    if (p.Width == c.Width && p.Height == c.Height) {
      EXPECT_EQ(grey, 0);
    }
  }
}

TEST_F(WindowPictureScaler, ResizeSwitchOfPictureAndInvalidateRedrawEverything) {
  const std::vector<uint8_t> graphics = Checkers(640, 480);
  const std::vector<uint8_t> text = Checkers(640, 400);
  Window small(640, 480);
  scaler.Draw(graphics, 640, 480, small.Target());
  Window large(1600, 1200);
  EXPECT_EQ(scaler.Draw(graphics, 640, 480, large.Target()).size(), 1U);
  EXPECT_EQ(scaler.Draw(text, 640, 400, large.Target()).size(), 1U);
  scaler.Invalidate();
  const auto changed = scaler.Draw(text, 640, 400, large.Target());
  ASSERT_EQ(changed.size(), 1U);
  EXPECT_EQ(changed[0], (PictureRect{0, 0, 1600, 1200}));
}

TEST_F(WindowPictureScaler, TinyAndEmptyWindowsAreHarmless) {
  const std::vector<uint8_t> picture = Checkers(640, 480);
  for (const auto& [width, height] :
       {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 3}, std::pair{7, 5}}) {
    Window window(width, height);
    scaler.Draw(picture, 640, 480, window.Target());
    for (uint32_t pixel : window.Pixels) EXPECT_GE(pixel, 0x100U) << width << " x " << height;
  }
  Window none(0, 0);
  EXPECT_TRUE(scaler.Draw(picture, 640, 480, none.Target()).empty());
  Window window(100, 100);
  EXPECT_TRUE(scaler.Draw(std::vector<uint8_t>(10), 640, 480, window.Target()).empty());
}

}  // namespace
}  // namespace korvanex
