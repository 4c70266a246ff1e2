// The text intro: block letters of smiling faces, the notice along row 25, dissolving stars.
#include "program/intro.h"

#include <string>

#include "pc/cp437_shapes.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "program/program.h"

namespace korvanex {
namespace {

// Draws a text screen and then animates it one small step at a time until a key is waiting. The
// banner letters are built from 8 x 8 character shapes, one text cell a bit. Each pass of the loop
// may move the notice one character on and then writes at one random cell, so blanks gradually
// wipe the letters away. What lasts between passes is kept in the caller's IntroCounters, and the
// fixed screen must be drawn first.
constexpr uint8_t FilledFace = 2;
constexpr int NoticeRow = 25;
constexpr int NoticeWindow = 79;
constexpr int NoticeStartLength = 15;
constexpr uint16_t ScrollRestart = 105;
constexpr int16_t ScrollEvery = 9;
constexpr uint16_t ScrollBelowRange = 1400;
constexpr uint16_t SmallestStarRange = 300;

GlyphRows MachineShape(uint8_t character) {
  return Cp437Shapes()[character];
}

void WriteCharacter(uint8_t character) {
  const char byte = static_cast<char>(character);
  WriteText(std::string_view(&byte, 1));
}

// What a star pass writes for a draw k of the star range; nothing for large k.
void WriteStar(uint32_t k) {
  // With k from 0 to 4 a star is written, 5 to 200 blanks the cell, and above that the cell stays.
  // At a range of 1434 about 14% of draws write something, at 300 about 67%.
  if (k <= 1) {
    WriteCharacter(250);
  } else if (k == 2) {
    WriteCharacter(249);
  } else if (k == 3) {
    WriteCharacter(9);
  } else if (k == 4) {
    WriteCharacter(248);
  } else if (k <= 200) {
    WriteCharacter(' ');
  }
}

}  // namespace

void DrawBlockLettersFrom(std::string_view cp437,
                          const std::function<GlyphRows(uint8_t)>& shapeOf) {
  for (int row = 0; row < 8; ++row) {
    for (const char c : cp437) {
      const uint8_t bits = shapeOf(static_cast<uint8_t>(c))[row];
      for (int bit = 7; bit >= 0; --bit) {
        // A colour from 11 to 15 is drawn for blank cells too, so the number of random draws
        // depends only on the text length. A recorded run repeats from its seed, so skipping draws
        // here would shift all later ones.
        TextColor(static_cast<int>(Random(5)) + 11);
        WriteCharacter((bits >> bit) & 1 ? FilledFace : ' ');
      }
    }
    WriteLine("");
  }
  TextColor(7);
}

void DrawBlockLetters(std::string_view cp437) {
  DrawBlockLettersFrom(cp437, MachineShape);
}

// Each banner line is 9 characters, thus 72 columns by 8 rows; the three fill rows 1 to 24 and
// leave row 25 to the notice.
void DrawIntroScreen() {
  DrawBlockLetters(BannerTop);
  DrawBlockLetters(BannerTitle);
  DrawBlockLetters(BannerBottom);
  GotoXY(1, NoticeRow);
  TextColor(15);
  WriteText(NoticeText.substr(0, NoticeStartLength));
  TextColor(7);
}

void IntroPass(IntroCounters& counters) {
  Delay(30);
  if (counters.ScrollCountdown <= 0 && counters.StarRange < ScrollBelowRange) {
    GotoXY(1, NoticeRow);
    static const std::string twice = std::string(NoticeText) + std::string(NoticeText);
    // The position counts from 1 and must stay in 1 to 105; a 0 would wrap to a huge offset and
    // make substr throw. The doubled text lets the window run past the notice's end.
    WriteText(std::string_view(twice).substr(counters.ScrollPosition - 1, NoticeWindow));
    counters.ScrollPosition =
        counters.ScrollPosition >= ScrollRestart ? 1 : counters.ScrollPosition + 1;
    // Set to 9 and lowered in the same pass, the countdown is back at 0 nine passes later.
    counters.ScrollCountdown = ScrollEvery;
  }
  --counters.ScrollCountdown;
  const int column = static_cast<int>(Random(80)) + 1;
  // Rows 1 to 23 only, so no star lands on the notice.
  const int row = static_cast<int>(Random(23)) + 1;
  GotoXY(column, row);
  WriteStar(Random(counters.StarRange));
  if (counters.StarRange > SmallestStarRange) --counters.StarRange;
}

void RunIntroLoop(IntroCounters& counters) {
  // Each pass sleeps 30 ms in the platform's Delay before it draws.
  do {
    IntroPass(counters);
  } while (!KeyPressed());
}

}  // namespace korvanex
