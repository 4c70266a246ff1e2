// Screenshots: the picture at 640 x 480 for both screens, the folder, names that never overwrite.
#include "picture/screenshot.h"

#include <gtest/gtest.h>

#include <fstream>

#include "gameplay_test_support.h"
#include "pc/graphics.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

// Checks screenshots from the picture in memory to the file on disk. ScreenshotPicture is read
// once in graphics mode and once in text mode, PicturesFolderIn finds the folder in the text of
// the desktop's settings, and SaveScreenshot writes a PNG and answers its path, or nothing when it
// fails. The folder test needs no machine, since it works on strings alone; the others use the
// hosted fixture.
class ScreenshotTest : public HostedTest {};

TEST_F(ScreenshotTest, BothScreensAre640By480AsDrawn) {
  SetColor(14);
  // A pixel in the bottom row would be lost if the picture were cut short; its index is row times
  // width plus column.
  PlotPixel(3, 479, 14);
  const RgbImage graphics = ScreenshotPicture();
  ASSERT_EQ(graphics.Width, 640);
  ASSERT_EQ(graphics.Height, 480);
  EXPECT_EQ(graphics.Pixels[479 * 640 + 3], StandardPalette[14]);

  // With graphics closed, the next picture is made from the text cells.
  CloseGraph();
  TextColor(15);
  GotoXY(1, 25);
  WriteText("\xDB");  // a full block in the last row
  const RgbImage text = ScreenshotPicture();
  ASSERT_EQ(text.Width, 640);
  ASSERT_EQ(text.Height, 480);
  // The last row of cells fills the picture's last 19 or 20 rows, stretched evenly.
  EXPECT_EQ(text.Pixels[479 * 640 + 2], StandardPalette[15]);
  EXPECT_EQ(text.Pixels[461 * 640 + 2], StandardPalette[15]);
  EXPECT_EQ(text.Pixels[455 * 640 + 2], StandardPalette[0]);
}

TEST(ScreenshotFolder, ThePicturesFolderOfTheDesktopsUserDirs) {
  // $HOME is replaced by the second argument, and entries for other folders are skipped.
  EXPECT_EQ(PicturesFolderIn("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                             "/home/anna"),
            std::filesystem::path("/home/anna/Bilder"));
  EXPECT_EQ(PicturesFolderIn("# comment\nXDG_PICTURES_DIR=\"/srv/pics\"\n", "/home/anna"),
            std::filesystem::path("/srv/pics"));
  // A relative path counts as no answer, just like a missing entry or an empty text.
  EXPECT_EQ(PicturesFolderIn("XDG_PICTURES_DIR=\"relative\"\n", "/home/anna"), std::nullopt);
  EXPECT_EQ(PicturesFolderIn("XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/anna"), std::nullopt);
  EXPECT_EQ(PicturesFolderIn("", "/home/anna"), std::nullopt);
}

TEST_F(ScreenshotTest, NamedByDateAndTimeAndNeverOverwritten) {
  const testing::ScratchFolder scratch;
  // The test makes neither of these two folders, so saving has to create both levels.
  const std::filesystem::path folder = scratch.Path() / "Pictures" / "korvanex";
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 22;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 9;
  const auto first = SaveScreenshot(folder, when);
  const auto second = SaveScreenshot(folder, when);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "korvanex-2026-12-22-070509.png");
  EXPECT_EQ(second->filename(), "korvanex-2026-12-22-070509-2.png");
  // A link in the way of the next name is passed over, its target untouched.
  const std::filesystem::path target = scratch.Path() / "target";
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, folder / "korvanex-2026-12-22-070509-3.png");
  const auto third = SaveScreenshot(folder, when);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->filename(), "korvanex-2026-12-22-070509-4.png");
  EXPECT_EQ(testing::ReadBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  const std::vector<uint8_t> png = testing::ReadBytes(*first);
  // 24 bytes cover the signature, the first chunk's length and type, and the width and height read
  // below.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png[1], 'P');
  // The width and height in the PNG's header: 640 x 480.
  EXPECT_EQ((png[18] << 8) | png[19], 640);
  // PNG stores numbers with the high byte first; the low two of the four bytes are enough for 480.
  EXPECT_EQ((png[22] << 8) | png[23], 480);
}

TEST_F(ScreenshotTest, AFolderThatCannotBeMadeIsAnswered) {
  const testing::ScratchFolder scratch;
  std::ofstream(scratch.Path() / "file") << "x";
  // A plain file stands where a parent folder would be needed, so the failure comes back as an
  // empty result, not as an exception.
  EXPECT_EQ(SaveScreenshot(scratch.Path() / "file" / "korvanex", std::tm{}), std::nullopt);
  EXPECT_EQ(SaveScreenshot({}, std::tm{}), std::nullopt);
}

}  // namespace
}  // namespace korvanex
