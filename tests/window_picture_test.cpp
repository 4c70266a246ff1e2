// Tests of how the window scales a picture into its pixels and redraws only what changed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "window/picture_scaler.h"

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
  EXPECT_EQ(window.At(place.X - 1, 300), 0x100U);
  EXPECT_EQ(window.At(place.X, 0), 0x10FU);
  EXPECT_EQ(window.At(place.X + place.Width - 1, 599), 0x10FU);
  EXPECT_EQ(window.At(place.X + place.Width, 300), 0x100U);
  EXPECT_EQ(window.At(0, 0), 0x100U);
}

TEST_F(WindowPictureScaler, RedrawsOnlyTheChangedBandsAndMatchesAFullDraw) {
  std::vector<uint8_t> picture = Checkers(640, 480);
  Window window(1000, 700);  // not a whole multiple
  scaler.Draw(picture, 640, 480, window.Target());
  picture[100 * 640 + 200] = 9;  // one pixel
  picture[470 * 640 + 639] = 3;  // the bottom right corner
  const auto changed = scaler.Draw(picture, 640, 480, window.Target());
  ASSERT_EQ(changed.size(), 2U);
  for (const PictureRect& rect : changed) {
    EXPECT_LE(rect.Width, 5);
    EXPECT_LE(rect.Height, PictureScaler::BandRows * 2);
  }
  // The same as drawing the new picture from scratch.
  PictureScaler fresh;
  fresh.SetPalette(TestPalette());
  Window reference(1000, 700);
  fresh.Draw(picture, 640, 480, reference.Target());
  EXPECT_EQ(window.Pixels, reference.Pixels);
  // Nothing changed: nothing to send.
  EXPECT_TRUE(scaler.Draw(picture, 640, 480, window.Target()).empty());
}

TEST_F(WindowPictureScaler, ResizeSwitchOfPictureAndInvalidateRedrawEverything) {
  const std::vector<uint8_t> graphics = Checkers(640, 480);
  const std::vector<uint8_t> text = Checkers(640, 400);
  Window small(320, 240);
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
