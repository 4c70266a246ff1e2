// What a replay's viewer is told: the state in words, each change of it, the line at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "headless/virtual_host.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/text_screen.h"
#include "program/program.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/replay_file.h"
#include "replay/replay_view.h"

namespace korvanex {
namespace {

// Checks what someone watching a replay is told: the German state text, the changes of view
// reported during playback, and the closing line on either screen. The playback test runs the
// whole program on a PlaybackHost built around a VirtualHost, so keys scheduled on the window act
// as the viewer's, and a callback collects the views. The two drawing tests call
// DrawReplayEndedLine directly and inspect pixels or text cells. Machine state is shared between
// tests, so those that touch it reset it before and after.
TEST(ReplayViewText, SaysTheSpeedAndThePause) {
  const struct {
    PlaybackHost::View View;
    const char* Text;
  } cases[] = {
      {{false, 1}, "Wiederholung 1x"},          {{false, 0.25}, "Wiederholung 0,25x"},
      {{false, 0.5}, "Wiederholung 0,5x"},      {{true, 2}, "Wiederholung 2x - Pause"},
      {{true, 16}, "Wiederholung 16x - Pause"},
  };
  // The speed has a decimal comma and no trailing zeros: 0.25 gives "0,25x", while 1 gives plain
  // "1x".
  for (const auto& c : cases) EXPECT_EQ(ReplayViewText(c.View), c.Text);
}

// A golden replay watched on a virtual window whose viewer pauses, goes on and speeds up.
TEST(ReplayView, EveryChangeOfPauseAndSpeedIsTold) {
  ResetAllState();
  const Replay replay = ReadReplayFile(std::filesystem::path(KORVANEX_SOURCE_DIR) / "tests" /
                                       "replays" / "one-player.kxr");
  std::vector<PlaybackHost::View> told;
  // Starts as true so that the check for false at the end passes only if the playback's own answer
  // was read.
  bool endedByViewer = true;
  {
    const PlaybackStore store(replay.Body.Store);
    VirtualHost window;
    window.PressAt(40, Key::Space);
    window.PressAt(60, Key::Space);
    // Presses at ticks 80, 82, 84 and 86 double the speed from 1 to 16; Left at tick 100 halves it
    // to 8.
    for (int64_t tick = 80; tick < 88; tick += 2) window.PressAt(tick, Key::Right);
    window.PressAt(100, Key::Left);
    PlaybackHost playback(replay.Body, {&window, replay.Header.Game});
    // Must be set before the program runs: the first view expected below is the starting one,
    // which no key caused.
    playback.OnViewChanged([&told](const PlaybackHost::View& view) { told.push_back(view); });
    // A playback that is over leaves the program by this exception, so catching it is the normal
    // way on to the checks.
    try {
      RunProgram(playback);
    } catch (const PlaybackOver&) {
    }
    endedByViewer = playback.EndedByViewer();
  }
  const std::vector<PlaybackHost::View> expected = {{false, 1},  {true, 1},  {false, 1},
                                                    {false, 2},  {false, 4}, {false, 8},
                                                    {false, 16}, {false, 8}};
  EXPECT_EQ(told, expected);
  EXPECT_FALSE(endedByViewer);
  ResetAllState();
}

TEST(ReplayView, OnTheGraphicsScreenTheLineCoversOnlyTheBottom) {
  ResetAllState();
  InitGraph(9, 2, "");
  SetFillStyle(1, 4);
  Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  // A copy, not a reference, as the drawing below changes the screen itself.
  const Framebuffer before = Screen();
  DrawReplayEndedLine();
  int changedAbove = 0;
  int white = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * ScreenWidth + x;
      if (y < ScreenHeight - 12 && Screen().Pixels[i] != before.Pixels[i]) ++changedAbove;
      if (y >= ScreenHeight - 12 && Screen().Pixels[i] == 15) ++white;
    }
  }
  EXPECT_EQ(changedAbove, 0) << "the picture above the line stays";
  EXPECT_GT(white, 200) << "the line's letters";
  // The bar filled this pixel with colour 4, so 0 shows that the line paints its own background.
  EXPECT_EQ(Screen().At(2, ScreenHeight - 1), 0) << "on black";
  ResetAllState();
}

TEST(ReplayView, OnTheTextScreenTheLineIsTheLastOne) {
  ResetAllState();
  Text().GotoXY(1, 1);
  Text().Write("oben");
  DrawReplayEndedLine();
  std::string last;
  for (int column = 1; column <= TextScreen::Columns; ++column) {
    last += static_cast<char>(Text().Cell(column, TextScreen::Rows).Character);
  }
  // E1 is the sharp s in code page 437; the escape ends there because "t" is no hex digit.
  EXPECT_NE(last.find("Wiederholung zu Ende - eine Taste schlie\xE1t"), std::string::npos) << last;
  EXPECT_EQ(Text().Cell(1, 1).Character, 'o') << "the screen did not scroll";
  ResetAllState();
}

}  // namespace
}  // namespace korvanex
