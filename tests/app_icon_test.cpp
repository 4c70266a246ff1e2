// The icon: drawn in every size from the game's shapes in the game's colours, leaving the game's
// graphics and random generator as they were.
#include "picture/app_icon.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <set>

#include "pc/graphics.h"
#include "pc/random.h"

namespace korvanex {
namespace {

class AppIconSize : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSize, ShowsTheShipTheRocksAndTheFlameInTheGamesColours) {
  const int size = GetParam();
  const RgbImage icon = DrawAppIcon(size);
  ASSERT_EQ(icon.Width, size);
  ASSERT_EQ(icon.Height, size);
  ASSERT_EQ(icon.Pixels.size(), static_cast<size_t>(size) * size);
  std::set<uint32_t> colours(icon.Pixels.begin(), icon.Pixels.end());
  for (const uint32_t colour : colours) {
    EXPECT_NE(std::find(StandardPalette.begin(), StandardPalette.end(), colour),
              StandardPalette.end())
        << std::hex << colour;
  }
  for (const int index : {0, 12, 13, 14, 15}) {  // space, ship, small rock, flame, large rock
    EXPECT_TRUE(colours.contains(StandardPalette[index])) << "colour " << index;
  }
  // Mostly space: outlines (with their dark edges), not filled shapes.
  const auto shapes = std::count_if(icon.Pixels.begin(), icon.Pixels.end(), [](uint32_t colour) {
    return colour != StandardPalette[0] && colour != StandardPalette[8];
  });
  EXPECT_LT(shapes, static_cast<long>(icon.Pixels.size() / 2));
  // The large sizes enlarge the design by whole multiples: every pixel comes in square blocks.
  const int multiple = size / AppIconDesignSize;
  for (int y = 0; multiple > 1 && y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      ASSERT_EQ(icon.Pixels[y * size + x],
                icon.Pixels[(y - y % multiple) * size + (x - x % multiple)])
          << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySize, AppIconSize, ::testing::ValuesIn(AppIconSizes));

TEST(AppIcon, TheFaceShowsFromTheDesignSizeOn) {
  const auto hasFace = [](int size) {
    const RgbImage icon = DrawAppIcon(size);
    return std::count(icon.Pixels.begin(), icon.Pixels.end(), StandardPalette[10]) > 0;
  };
  EXPECT_FALSE(hasFace(32));
  EXPECT_TRUE(hasFace(64));
  EXPECT_TRUE(hasFace(256));
}

TEST(AppIcon, LeavesTheGraphicsAndTheRandomGeneratorAsTheyWere) {
  ResetGraphics();
  Randomize(4711);
  const uint32_t seed = RandomSeed();
  const RgbImage first = DrawAppIcon(64);
  EXPECT_EQ(RandomSeed(), seed);
  EXPECT_TRUE(std::all_of(Screen().Pixels.begin(), Screen().Pixels.end(),
                          [](uint8_t pixel) { return pixel == 0; }));
  // The same icon every time, whatever the generator's state.
  Randomize(1);
  EXPECT_EQ(DrawAppIcon(64).Pixels, first.Pixels);
}

TEST(AppIcon, TheSvgHasTheSameOutlinesInTheSameColours) {
  const std::string svg = AppIconSvg();
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg;
  EXPECT_TRUE(svg.ends_with("</svg>\n")) << svg;
  EXPECT_NE(svg.find("viewBox=\"0 0 64 64\""), std::string::npos);
  size_t polylines = 0;
  for (size_t at = svg.find("<polyline"); at != std::string::npos;
       at = svg.find("<polyline", at + 1)) {
    ++polylines;
  }
  EXPECT_EQ(polylines, 8u);  // two rocks, the flame, the ship, each over its dark edge
  for (const char* colour : {"#FFFFFF", "#FF55FF", "#FFFF55", "#FF5555", "#55FF55"}) {
    EXPECT_NE(svg.find(std::string("stroke=\"") + colour + "\""), std::string::npos) << colour;
  }
}

// Space around the shapes is see-through in the PNG files and the SVG alike, so the icon sits on
// whatever a panel or menu shows behind it.
TEST_P(AppIconSize, ItsBackgroundIsTransparentInThePng) {
  const RgbImage icon = DrawAppIcon(GetParam());
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(icon, png, AppIconBackground()));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0);
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0);
  ASSERT_EQ(rgba.size(), icon.Pixels.size() * 4);
  for (size_t i = 0; i < icon.Pixels.size(); ++i) {
    const bool space = icon.Pixels[i] == AppIconBackground();
    ASSERT_EQ(rgba[4 * i + 3], space ? 0 : 255) << "pixel " << i;
    if (space) continue;
    const uint32_t colour = rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
    ASSERT_EQ(colour, icon.Pixels[i]) << "pixel " << i;
  }
}

// On a transparent background a white rock would vanish on a white panel: every shape's pixel has
// the dark edge or another shape around it, never the see-through background.
TEST_P(AppIconSize, EveryShapeHasADarkEdge) {
  const int size = GetParam();
  const RgbImage icon = DrawAppIcon(size);
  const auto at = [&](int x, int y) { return icon.Pixels[static_cast<size_t>(y) * size + x]; };
  int edges = 0;
  for (int y = 1; y + 1 < size; ++y) {
    for (int x = 1; x + 1 < size; ++x) {
      if (at(x, y) == StandardPalette[8]) ++edges;
      if (at(x, y) == AppIconBackground() || at(x, y) == StandardPalette[8]) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          ASSERT_NE(at(x + dx, y + dy), AppIconBackground())
              << "the shape's pixel " << x << "," << y << " touches the background";
        }
      }
    }
  }
  EXPECT_GT(edges, 0);
}

TEST(AppIcon, TheSvgHasNoBackground) {
  const std::string svg = AppIconSvg();
  EXPECT_EQ(svg.find("<rect"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("fill=\"#000000\""), std::string::npos) << svg;
}

}  // namespace
}  // namespace korvanex
