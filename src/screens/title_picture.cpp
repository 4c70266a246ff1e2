// The fixed parts of the title screen: the picture, the help panel with both players' keys, legend.
#include <array>

#include "pc/graphics.h"
#include "screens/title_screen.h"

namespace korvanex {
namespace {

struct PlacedText {
  int X;
  int Y;
  const char* Text;
};

// The values of the T, S and B rows are drawn by DrawOptions at the same heights (395, 415, 435),
// and DrawSecondPlayerKeys puts its column beside the rows from 300 to 400, so moving a row here
// means moving it there too. The arrow texts are split because a hex escape would otherwise
// swallow the digit after it.
constexpr std::array<PlacedText, 21> HelpTexts = {{
    {5, 300, "0..9  : Level"},
    {5, 330, "ESC  : Pause/Ende"},
    {5, 350, "^ESC : Boss Key"},
    {5, 395, "T    : Ton"},
    {5, 415, "S    : Spieler"},
    {5, 435, "B    : Bremse"},
    {220, 300, "Drehen:"},
    {220, 320, "Schub:"},
    {220, 340, "Stand:"},
    {220, 360, "Feuer:"},
    {220, 380, "Bombe:"},
    {220, 400, "Siegfried:"},
    {220, 420, "Neu: ENTER"},
    {220, 440, "Gravitation: ROLLEN"},
    {310, 300,
     "\x11"
     "4 6"
     "\x10"},
    {310, 320, "5"},
    {310, 340, "0"},
    {310, 360, "blank"},
    {310, 380, "+"},
    {310, 400, "SHIFT"},
    {465, 300, "Punkte (aktiv):"},
}};

// Each outline repeats its first point as its seventh, which closes the shape.
struct LegendRow {
  int Colour;
  std::array<Point, 7> Outline;
  PlacedText Points;
  PlacedText Extra;  // Text null when there is none
};

constexpr std::array<LegendRow, 4> LegendOutlines = {{
    {10,
     {{{475, 345}, {483, 342}, {486, 328}, {475, 326}, {467, 328}, {469, 340}, {475, 345}}},
     {515, 327, "1"},
     {540, 327, "( 3)"}},
    {11,
     {{{475, 367}, {480, 367}, {479, 356}, {477, 356}, {469, 358}, {470, 365}, {475, 367}}},
     {515, 353, "6"},
     {540, 353, "(18)"}},
    {13,
     {{{475, 387}, {477, 387}, {478, 380}, {478, 378}, {472, 381}, {470, 386}, {475, 387}}},
     {512, 375, "11"},
     {540, 375, "(33)"}},
    {14,
     {{{475, 430}, {485, 433}, {488, 423}, {475, 426}, {462, 423}, {465, 433}, {475, 430}}},
     {517, 420, "?"},
     {0, 0, nullptr}},
}};

}  // namespace

// Changes the text scale, so RunTitleScreen draws the high-score table, which uses the caller's
// scale, before this.
void DrawTitlePicture() {
  SetUserCharSize(7, 1, 7, 1);
  SetColor(12);
  OutTextXY(0, 40, "\x0F");  // the star with a long tail
  SetUserCharSize(5, 1, 5, 1);
  SetColor(4);
  OutTextXY(50, 8, "*");
  SetUserCharSize(4, 1, 4, 1);
  SetColor(8);
  OutTextXY(90, 5, "*");
}

void DrawTitleHelp() {
  SetUserCharSize(3, 2, 3, 2);
  SetColor(15);
  for (const PlacedText& text : HelpTexts) OutTextXY(text.X, text.Y, text.Text);
}

// Runs last of the fixed parts and leaves the 3:2 scale in place; DrawOptions sets no scale of its
// own and draws with it.
void DrawTitleLegend() {
  SetUserCharSize(3, 2, 3, 2);
  for (const LegendRow& row : LegendOutlines) {
    SetColor(row.Colour);
    DrawPoly(7, row.Outline.data());
    SetColor(15);
    OutTextXY(row.Points.X, row.Points.Y, row.Points.Text);
    // The fourth row has no second text, and its null pointer must not be drawn.
    if (row.Extra.Text != nullptr) OutTextXY(row.Extra.X, row.Extra.Y, row.Extra.Text);
  }
  SetColor(15);
  // This object is a circle and not a line of points, so it stands outside the table, in the gap
  // between the third and fourth rows.
  Circle(475, 405, 2);
  OutTextXY(513, 397, "39");
  OutTextXY(440, 445, "+");
  SetColor(12);
  OutTextXY(453, 445, "\x7F");  // the ship icon
  SetColor(15);
  OutTextXY(460, 445, " je 3000 Punkte");
}

}  // namespace korvanex
