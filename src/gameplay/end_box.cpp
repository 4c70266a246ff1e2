// The end box: a player's number or the game's name, swept by XOR text and a picture until a key.
#include <vector>

#include "gameplay/end_box.h"
#include "gameplay/game_state.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "screens/status_line.h"
#include "ships/ship.h"
#include "sound/sound.h"

namespace korvanex {

namespace {

// The screen block the picture replaces for a while.
constexpr int BlockLeft = 252;
constexpr int BlockTop = 313;
constexpr int BlockRight = 374;
constexpr int BlockBottom = 335;

constexpr int SweepFirst = 210;
constexpr int SweepLast = 390;

struct BoxTitle {
  const char* Text;
  int Colour;
};

BoxTitle TitleFor(int p) {
  if (GameMode() != 1) return {"Korvanex", 15};
  if (p == 1) return {"  # 2", 14};
  return {"  # 1", 15};
}

// The picture in the saved-image format, ready for PutImage.
std::vector<uint8_t> SweepPictureImage() {
  const auto& pixels = SweepPicture();
  return MakeImage(SweepPictureWidth, SweepPictureHeight, {pixels.begin(), pixels.end()});
}

void DrawBox(int p) {
  SetFillStyle(1, 1);
  Bar(200, 300, 430, 350);
  SetFillStyle(1, 0);
  const BoxTitle title = TitleFor(p);
  SetUserCharSize(7, 3, 7, 2);
  SetColor(title.Colour);
  Rectangle(200, 300, 430, 350);
  OutTextXY(272, 307, title.Text);
  OutTextXY(273, 307, title.Text);
  SetColor(11);
  OutTextXY(252, 310, "\x0F");
}

// The sweep: an even phase smears "½&" across the box by XOR, the odd phase after it takes the
// smear away again from right to left; the picture shows from the first phase to the third.
void RunSweep() {
  std::vector<uint8_t> saved;
  saved.reserve(ImageSize(BlockLeft, BlockTop, BlockRight, BlockBottom));
  const std::vector<uint8_t> picture = SweepPictureImage();
  SetWriteMode(1);
  uint16_t position = 0;
  uint8_t phase = 0;
  // Each sweep step sleeps 15 ms in the platform's Delay; the key test ends the sweep.
  do {
    if (position >= SweepFirst && position <= SweepLast) {
      const int x = (phase % 2 == 1) ? 600 - position : position;
      SetColor(((x & 63) >> 3) + 7);
      OutTextXY(x, 307, "\xAB&");
    }
    Delay(15);
    if (position == BlockRight && phase == 0) {
      GetImage(BlockLeft, BlockTop, BlockRight, BlockBottom, saved);
      PutImage(BlockLeft, BlockTop, picture, 0);
    } else if (position == BlockRight && phase == 2) {
      PutImage(BlockLeft, BlockTop, saved, 0);
    }
    ++position;
    if (position > SweepLast) {
      position = (phase % 2 == 0) ? 200 : 0;
      phase = static_cast<uint8_t>((phase + 1) % 4);
    }
  } while (!KeyPressed());
  SetWriteMode(0);
}

}  // namespace

void ShowEndBox(int p) {
  UpdateShip(0);
  DrawStatus(false, p);
  DrawBox(p);
  RunSweep();
  StartSound(SilenceSound, 0, 1);
  ReadKey();
}

}  // namespace korvanex
