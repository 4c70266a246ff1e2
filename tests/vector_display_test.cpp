// The vector display: beams drawn exactly as the device's write modes and clipping say, and over
// the golden replays the same picture as the framebuffer, only sharper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "inspection/state_dump.h"
#include "pc/drawing_observer.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "program/program.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/replay_file.h"
#include "vector/beam_picture.h"
#include "vector/beam_scene.h"
#include "vector/vector_output.h"

namespace korvanex {
namespace {

std::vector<uint16_t> Cells(const BeamPicture& picture) {
  std::vector<uint16_t> cells;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) cells.push_back(picture.Cell(x, y));
  }
  return cells;
}

BeamOp Figure(BeamOp::Kind kind, std::vector<int> coordinates, int colour, bool xorMode) {
  BeamOp op;
  op.What = kind;
  op.Colour = static_cast<uint8_t>(colour);
  op.Xor = xorMode;
  if (kind == BeamOp::Kind::Poly) {
    for (size_t k = 0; k + 1 < coordinates.size(); k += 2) {
      op.Points.push_back(
          {static_cast<int16_t>(coordinates[k]), static_cast<int16_t>(coordinates[k + 1])});
    }
    return op;
  }
  coordinates.resize(4);
  op.X1 = coordinates[0], op.Y1 = coordinates[1], op.X2 = coordinates[2], op.Y2 = coordinates[3];
  return op;
}

// XOR drawn twice gives back every sample, whatever lies below and however the figure's beams
// cross; between the two drawings the figure shows.
TEST(BeamPicture, XorDrawnTwiceRestoresEverySample) {
  BeamOp text;
  text.What = BeamOp::Kind::Text;
  text.Text = "Korvanex \x8E\x99";
  text.X1 = 200, text.Y1 = 230, text.MultX = 7, text.DivX = 3, text.MultY = 7, text.DivY = 2;
  text.Colour = 13, text.Xor = true;
  const std::vector<BeamOp> figures = {
      Figure(BeamOp::Kind::Line, {10, 10, 600, 400}, 12, true),
      Figure(BeamOp::Kind::Line, {-5000, 240, 90000, 250}, 9, true),
      Figure(BeamOp::Kind::Rectangle, {100, 100, 300, 200}, 14, true),
      Figure(BeamOp::Kind::Poly, {300, 300, 340, 260, 380, 300, 300, 260, 300, 300}, 11, true),
      text};
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{2880, 2160}, {1001, 751}}) {
    BeamPicture picture(width, height);
    picture.Draw(Figure(BeamOp::Kind::Bar, {50, 50, 400, 300}, 1, false));
    picture.Draw(Figure(BeamOp::Kind::Line, {0, 479, 639, 0}, 15, false));
    const std::vector<uint16_t> before = Cells(picture);
    for (const BeamOp& figure : figures) {
      picture.Draw(figure);
      EXPECT_NE(Cells(picture), before) << static_cast<int>(figure.What) << " at " << width;
      picture.Draw(figure);
      EXPECT_EQ(Cells(picture), before) << static_cast<int>(figure.What) << " at " << width;
    }
  }
}

// Where the beams of one XOR figure cross, each sample flips once: the crossing keeps the figure's
// colour, as on the framebuffer, and crossing another figure gives the XOR of both colours.
TEST(BeamPicture, XorCrossingsKeepTheGamesColours) {
  BeamPicture picture(640, 480);
  picture.Draw(Figure(BeamOp::Kind::Poly, {100, 100, 200, 200, 200, 100, 100, 200}, 12, true));
  EXPECT_EQ(picture.Sample(150, 150, 0, 0), 12);
  picture.Draw(Figure(BeamOp::Kind::Line, {150, 0, 150, 479}, 9, true));
  EXPECT_EQ(picture.Sample(150, 150, 0, 0), 12 ^ 9);
  EXPECT_EQ(picture.Sample(150, 20, 0, 0), 9);
}

// Patterns leave gaps where the device leaves them; copying the same figure solid covers it all.
TEST(BeamPicture, PatternsAndCopiesCoverWhatTheDeviceCovers) {
  BeamPicture picture(1280, 960);
  BeamOp dashed = Figure(BeamOp::Kind::Line, {100, 100, 131, 100}, 10, false);
  dashed.Pattern = DashedLinePattern;  // five on, three off
  picture.Draw(dashed);
  auto lit = [&](int gameX) { return picture.Sample(2 * gameX + 1, 201, 0, 0) != 0; };
  for (int x = 100; x <= 131; ++x) {
    EXPECT_EQ(lit(x), ((DashedLinePattern << ((x - 100) & 15)) & 0x8000) != 0) << x;
  }
  BeamOp erase = dashed;
  erase.Pattern = 0xFFFF;
  erase.Colour = 0;
  picture.Draw(erase);
  EXPECT_EQ(Cells(picture), std::vector<uint16_t>(1280 * 960, 0));
}

// Beams never reach beyond the picture: a line along the screen's edges and far beyond them lights
// the edge rows and columns and nothing wraps to the other side.
TEST(BeamPicture, ClippedToThePicture) {
  BeamPicture picture(800, 600);
  picture.Draw(Figure(BeamOp::Kind::Line, {-100000, 0, 100000, 0}, 15, false));
  picture.Draw(Figure(BeamOp::Kind::Line, {639, -7, 639, 100000}, 14, false));
  EXPECT_EQ(picture.Sample(400, 0, 0, 0), 15);
  EXPECT_EQ(picture.Sample(799, 300, 1, 0), 14);
  EXPECT_EQ(picture.Sample(0, 300, 0, 0), 0);
  EXPECT_EQ(picture.Sample(400, 599, 0, 1), 0);
}

// Without the glow a pixel shows its own samples only; with it the pixels beside a beam take a
// little of its light, and black far from any beam stays black.
TEST(BeamPicture, TheGlowBloomsBesideTheBeamsOnly) {
  BeamPicture picture(1280, 960);
  picture.Draw(Figure(BeamOp::Kind::Line, {100, 100, 300, 100}, 15, false));
  const PictureRect rect{380, 190, 40, 24};
  std::vector<uint32_t> plain(40 * 24), glowing(40 * 24);
  picture.Resolve(rect, StandardPalette, plain.data(), 40);
  picture.SetGlow(true);
  picture.Resolve(rect, StandardPalette, glowing.data(), 40);
  int brighter = 0;
  for (size_t k = 0; k < plain.size(); ++k) {
    EXPECT_GE(glowing[k] & 0xFF, plain[k] & 0xFF);
    if (glowing[k] != plain[k]) ++brighter;
    if (k / 40 == 0 || k / 40 == 23) {
      EXPECT_EQ(glowing[k], 0u) << k;  // far from the beam
    }
  }
  EXPECT_GT(brighter, 40);
}

// The observer sees each call with the state it draws in; with none set nothing is passed on.
TEST(BeamScene, SeesEveryCallAndDrawsItAgainAtANewSize) {
  ResetGraphics();
  InitGraph(9, 2, "");
  BeamPicture live(960, 720);
  {
    BeamScene scene;
    EXPECT_EQ(Observer(), &scene);
    scene.Feed(&live);
    SetColor(14);
    Circle(320, 240, 50);
    SetWriteMode(1);
    Rectangle(10, 10, 100, 60);
    SetWriteMode(0);
    SetColor(11);
    OutTextXY(300, 300, "Hallo");
    PlotPixel(5, 470, 13);
    SetColor(0);
    Circle(320, 240, 50);  // erased again
    EXPECT_EQ(live.Sample(480, 360 - 75, 0, 0), 0);
    EXPECT_EQ(live.Sample(15, 15, 1, 1), 14);
    BeamPicture fresh(960, 720);
    scene.DrawInto(fresh);
    EXPECT_EQ(Cells(fresh), Cells(live));
    // The circle and its erasure are no longer needed.
    EXPECT_EQ(scene.KeptCalls(), 3u);
    ClearDevice();
    EXPECT_EQ(scene.KeptCalls(), 0u);
    EXPECT_EQ(Cells(live), std::vector<uint16_t>(960 * 720, 0));
    scene.StopFeeding(&live);
  }
  EXPECT_EQ(Observer(), nullptr);
  ResetGraphics();
}

// The runner writes the vector picture at the size asked for, the 4:3 place letterboxed in it, and
// the game's own picture stays what it is without it.
TEST(VectorDisplay, TheRunnerWritesThePictureAtTheSizeAskedFor) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvanex-vector";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "keys.txt") << "20 press space\n";
  const std::string runner = std::string(KORVANEX_HEADLESS_BINARY) + " --script " +
                             (folder / "keys.txt").string() + " --until-tick 80";
  const std::string dumps = " --screen-dump 70:" + (folder / "plain.bin").string();
  ASSERT_EQ(std::system((runner + dumps + " > /dev/null 2>&1").c_str()) >> 8, 3);
  const std::string vectorDumps = " --screen-dump 70:" + (folder / "vector.bin").string() +
                                  " --vector-shot 70:1000x600:" + (folder / "wide.png").string();
  ASSERT_EQ(std::system((runner + vectorDumps + " > /dev/null 2>&1").c_str()) >> 8, 3);
  auto bytes = [&](const char* name) {
    std::ifstream in(folder / name, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
  };
  EXPECT_EQ(bytes("vector.bin"), bytes("plain.bin"));
  const std::vector<uint8_t> png = bytes("wide.png");
  ASSERT_GT(png.size(), 24u);
  const auto at = [&](size_t k) {
    return (uint32_t{png[k]} << 24) | (png[k + 1] << 16) | (png[k + 2] << 8) | png[k + 3];
  };
  EXPECT_EQ(at(16), 1000u);
  EXPECT_EQ(at(20), 600u);
  std::filesystem::remove_all(folder);
}

// An image saved from the screen and put back where it came from brings back the beams it showed
// there, whatever was drawn over them meanwhile; another image is drawn as its pixels.
TEST(BeamScene, APutBackImageBringsBackItsBeams) {
  ResetGraphics();
  InitGraph(9, 2, "");
  BeamPicture live(1280, 960);
  {
    BeamScene scene;
    scene.Feed(&live);
    SetColor(14);
    Line(100, 280, 500, 370);
    Circle(300, 320, 40);
    SetColor(11);
    OutTextXY(250, 310, "Korvanex");
    std::vector<uint8_t> saved;
    GetImage(200, 300, 430, 350, saved);
    const std::vector<uint16_t> before = Cells(live);
    SetWriteMode(1);
    SetColor(9);
    OutTextXY(260, 307, "\xAB&\xAB&");
    SetWriteMode(0);
    PutImage(200, 300, MakeImage(231, 51, std::vector<uint8_t>(231 * 51, 5)), 0);
    EXPECT_EQ(live.Sample(600, 640, 0, 0), 5);
    PutImage(200, 300, saved, 0);
    EXPECT_EQ(Cells(live), before);
    BeamPicture fresh(1280, 960);
    scene.DrawInto(fresh);
    EXPECT_EQ(Cells(fresh), before);
    scene.StopFeeding(&live);
  }
  ResetGraphics();
}

// What the golden replays show, checked against the game's own picture.
struct Comparison {
  int64_t Lit = 0;          // lit game pixels
  int64_t Unseen = 0;       // ... without beam light of their colour in or beside their cell
  int64_t Beamed = 0;       // game pixels with beam light
  int64_t Stray = 0;        // ... where the game's picture is dark in and around them
  int64_t WrongColour = 0;  // ... whose colours the game shows nowhere in and around them
};

// Each game pixel's beam colours (a bit a colour index) in the vector picture reduced to 640 x 480.
std::vector<uint16_t> ColoursByGamePixel(const BeamPicture& picture) {
  std::vector<uint16_t> colours(ScreenWidth * ScreenHeight, 0);
  const double scaleX = 2.0 * picture.Width() / ScreenWidth;
  const double scaleY = 2.0 * picture.Height() / ScreenHeight;
  for (int row = 0; row < 2 * picture.Height(); ++row) {
    const int gy = std::min(ScreenHeight - 1, static_cast<int>((row + 0.5) / scaleY));
    for (int column = 0; column < 2 * picture.Width(); ++column) {
      const int gx = std::min(ScreenWidth - 1, static_cast<int>((column + 0.5) / scaleX));
      const int index = picture.Sample(column / 2, row / 2, column & 1, row & 1);
      if (index != 0) colours[gy * ScreenWidth + gx] |= static_cast<uint16_t>(1 << index);
    }
  }
  return colours;
}

void Compare(const BeamPicture& picture, Comparison& total) {
  const std::vector<uint16_t> beams = ColoursByGamePixel(picture);
  const Framebuffer& screen = Screen();
  auto around = [](int x, int y, auto each) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && nx < ScreenWidth && ny >= 0 && ny < ScreenHeight) each(nx, ny);
      }
    }
  };
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint8_t game = screen.At(x, y);
      if (game != 0) {
        ++total.Lit;
        uint16_t near = 0;
        around(x, y, [&](int nx, int ny) { near |= beams[ny * ScreenWidth + nx]; });
        if ((near & (1 << game)) == 0) {
          ++total.Unseen;
          if (std::getenv("VECTOR_DEBUG")) {
            std::cout << "unseen " << x << "," << y << " colour " << int(game) << " near:";
            around(x, y, [&](int nx, int ny) {
              std::cout << " " << int(screen.At(nx, ny)) << "/" << beams[ny * ScreenWidth + nx];
            });
            std::cout << "\n";
          }
        }
      }
      const uint16_t beam = beams[y * ScreenWidth + x];
      if (beam == 0) continue;
      ++total.Beamed;
      uint16_t shown = 0;
      around(x, y, [&](int nx, int ny) {
        if (screen.At(nx, ny) != 0) shown |= static_cast<uint16_t>(1 << screen.At(nx, ny));
      });
      if (shown == 0) ++total.Stray;
      if ((beam & ~shown) != 0 && shown != 0) ++total.WrongColour;
    }
  }
}

std::filesystem::path PicturesFolder() {
  const std::filesystem::path folder = std::filesystem::current_path() / "vector-pictures";
  std::filesystem::create_directories(folder);
  return folder;
}

// Every golden replay, played with the vector display on, stays the same game to its state hash;
// at many ticks its vector picture at 1x and at a larger, uneven size shows what the framebuffer
// shows: every lit pixel has beam light of its colour in or beside its cell, almost no light falls
// where the game is dark, and the colours are the game's. A rebuilt picture is the live one.
TEST(VectorDisplay, TheGoldenReplaysShowTheGamesPicture) {
  const std::filesystem::path folder = std::filesystem::path(KORVANEX_SOURCE_DIR) / "tests/replays";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".kxr") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  const std::filesystem::path pictures = PicturesFolder();
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const Replay replay = ParseReplay(bytes);
    const PlaybackStore store(replay.Body.Store);
    PlaybackHost host(replay.Body, {});
    BeamScene scene;
    BeamPicture single(640, 480);
    BeamPicture large(1600, 1200);
    scene.Feed(&single);
    scene.Feed(&large);
    // The large picture kept as a window keeps it: only the rectangles it says changed drawn.
    std::vector<uint32_t> window(1600 * 1200, 0);
    int64_t staleWindowPixels = 0;
    Comparison one, uneven;
    int64_t compared = 0;
    int64_t rebuiltDiffering = 0;
    int64_t rebuiltSamples = 0;
    host.OnWait([&](int64_t tick) {
      if (tick % 23 != 0 || !GraphicsActive() || tick / 23 == compared) return;
      compared = tick / 23;
      for (const PictureRect& rect : large.TakeChanges()) {
        large.Resolve(rect, StandardPalette, window.data() + rect.Y * 1600 + rect.X, 1600);
      }
      if (compared % 10 == 0) {
        const RgbImage whole = large.Picture(StandardPalette);
        for (size_t k = 0; k < window.size(); ++k)
          staleWindowPixels += whole.Pixels[k] != window[k];
      }
      Compare(single, one);
      Compare(large, uneven);
      if (compared % 40 == 0) {
        BeamPicture rebuilt(640, 480);
        scene.DrawInto(rebuilt);
        const auto a = Cells(rebuilt);
        const auto b = Cells(single);
        for (size_t k = 0; k < a.size(); ++k) rebuiltDiffering += a[k] != b[k];
        rebuiltSamples += static_cast<int64_t>(a.size());
      }
      if (compared == 80) {
        const std::string stem = file.stem().string();
        WritePng(pictures / (stem + "-1x.png"), VectorOutput(single, 640, 480));
        BeamPicture wide(2880, 2160);
        scene.DrawInto(wide);
        WritePng(pictures / (stem + "-4k.png"), VectorOutput(wide, 3840, 2160));
      }
    });
    try {
      RunProgram(host);
    } catch (const PlaybackOver&) {
    }
    EXPECT_EQ(GameStateHash(), replay.Header.StateHash);
    scene.StopFeeding(&single);
    scene.StopFeeding(&large);
    ResetAllState();
    for (const auto& [name, total] : {std::pair{"640x480", one}, {"1600x1200", uneven}}) {
      SCOPED_TRACE(name);
      EXPECT_GT(total.Lit, 1000);
      // At 1x a beam is one pixel wide and a lone pixel of a stroke may fall between samples.
      EXPECT_LE(total.Unseen * 5000, total.Lit) << "of " << total.Lit;
      if (name == std::string("1600x1200")) {
        EXPECT_EQ(total.Unseen, 0);
      }
      // Light stays where the game's picture is dark only where a black figure erased a pixel
      // of a beam or a star that its own beam covers only in part.
      EXPECT_LE(total.Stray * 100, total.Beamed) << "of " << total.Beamed;
      EXPECT_LE(total.WrongColour * 1000, total.Beamed) << "of " << total.Beamed;
      std::cout << file.filename().string() << " " << name << ": lit " << total.Lit << " unseen "
                << total.Unseen << " beamed " << total.Beamed << " stray " << total.Stray
                << " wrong colour " << total.WrongColour << "\n";
    }
    EXPECT_LE(rebuiltDiffering * 1000, rebuiltSamples);
    EXPECT_EQ(staleWindowPixels, 0) << "pixels changed but not told";
    std::cout << "rebuilt differing " << rebuiltDiffering << " of " << rebuiltSamples << "\n";
  }
}

}  // namespace
}  // namespace korvanex
