// The replay viewer's words: its state, and the line on the last picture.
#include "replay/replay_view.h"

#include <cmath>
#include <cstdio>

#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/text_screen.h"

namespace korvanex {

std::string ReplayViewText(const PlaybackHost::View& view) {
  char speed[16];
  if (view.Speed >= 1) {
    std::snprintf(speed, sizeof speed, "%d", static_cast<int>(std::lround(view.Speed)));
  } else {
    // German decimals: 0,25 and 0,5.
    std::snprintf(speed, sizeof speed, "%g", view.Speed);
    for (char* c = speed; *c; ++c) {
      if (*c == '.') *c = ',';
    }
  }
  std::string text = std::string("Wiederholung ") + speed + "x";
  if (view.Paused) text += " - Pause";
  return text;
}

void DrawReplayEndedLine() {
  const std::string line = Utf8ToCp437("Wiederholung zu Ende - eine Taste schließt");
  if (GraphicsActive()) {
    constexpr int LineHeight = 12;
    SetFillStyle(1, 0);
    Bar(0, ScreenHeight - LineHeight, ScreenWidth - 1, ScreenHeight - 1);
    SetTextStyle(0, 0, 1);
    SetTextJustify(1, 1);
    SetColor(15);
    OutTextXY(ScreenWidth / 2, ScreenHeight - LineHeight / 2, line);
    return;
  }
  // The last line cleared up to its last cell (a character there would scroll the screen).
  TextScreen& text = Text();
  text.GotoXY(1, TextScreen::Rows);
  text.TextColor(7);
  text.Write(std::string(TextScreen::Columns - 1, ' '));
  text.GotoXY((TextScreen::Columns - static_cast<int>(line.size())) / 2 + 1, TextScreen::Rows);
  text.TextColor(15);
  text.Write(line);
  text.HideCursor();
}

}  // namespace korvanex
