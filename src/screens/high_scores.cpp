// The high-score table: drawing its twenty rows, finding a score's place, and the name entry.
#include "screens/high_scores.h"

#include <algorithm>

#include "gameplay/game_state.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "screens/status_line.h"
#include "store/stored_block.h"

namespace korvanex {

int16_t NewEntryPlace = 0;

namespace {

constexpr int MaxNameLength = 10;
constexpr uint8_t TwoShipsMark = 64;
constexpr char RaisedTwo[] = "\xFD";

// A number right-aligned in `width` character positions, padded with blanks.
std::string RightAligned(uint16_t value, size_t width) {
  std::string text = IntToText(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void DrawRow(int place) {
  const HighScoreEntry& entry = Stored.Entries[place - 1];
  SetColor(place == 1 ? 15 : place == NewEntryPlace ? 12 : 7);
  const int column = 300 * (place / 11);
  const int y = 50 + 20 * (place <= 10 ? place : place - 10);
  OutTextXY(column + 45, y, RightAligned(static_cast<uint16_t>(place), 2) + ".");
  const std::string name(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
  OutTextXY(column + 70, y, name);
  OutTextXY(column + 157, y, RightAligned(entry.Points, 6));
  std::string level = RightAligned(entry.LevelMark & 63, 3);
  if ((entry.LevelMark & TwoShipsMark) != 0) level += RaisedTwo;
  OutTextXY(column + 208, y, level);
  OutTextXY(column + 245, y,
            std::string("(").append(IntToText(entry.Day)) + "." + IntToText(entry.Month) + "." +
                IntToText(entry.Year) + ")");
}

// The blinking cursor behind the name while no key is waiting: 3 ticks shown, 3 ticks hidden, and
// erased as soon as a key arrives.
void BlinkCursorUntilKey(const std::string& name) {
  bool shown = false;
  while (!KeyPressed()) {
    WaitTicks(3, [] { return KeyPressed(); });
    SetColor(KeyPressed() || shown ? 0 : 14);
    OutTextXY(200 + TextWidth(name), 200, "_");
    shown = !shown;
    SetColor(14);
  }
}

// Offers player p a place in the table and stores the entry unless the name is left empty.
void OfferPlace(int p) {
  if (!Game.HasClearedLevel[p]) return;
  NewEntryPlace = HighScorePlace(Game.Score[p]);
  if (NewEntryPlace == 0) return;
  DiscardKeys();
  SetUserCharSize(5, 2, 5, 2);
  SetColor(p == 1 ? 14 : 15);
  if (GameMode() > 0) OutTextXY(100, 0, "Spieler " + IntToText(static_cast<uint16_t>(p + 1)));
  OutTextXY(100, 50, "Super Ergebnis !");
  OutTextXY(100, 100, "Willkommen auf Platz " + IntToText(static_cast<uint16_t>(NewEntryPlace)));
  OutTextXY(100, 200, "Name:");
  SetNameEntryPlayer(p);
  const std::string name = ReadHighScoreName();
  SetNameEntryPlayer(-1);
  if (name.empty()) {
    NewEntryPlace = 0;
  } else {
    // With both ships at once the level of player 0 serves both, so it is the level reached.
    const int levelOwner = GameMode() >= 2 ? 0 : p;
    uint8_t mark = static_cast<uint8_t>(Game.Level[levelOwner] & 0xFF);
    if (GameMode() >= 2) mark = static_cast<uint8_t>(mark + TwoShipsMark);
    InsertHighScore(NewEntryPlace, name, Game.Score[p], mark);
    Game.BlockChanged = true;
  }
  SetColor(15);
  ClearScreenAndStatus();
}

}  // namespace

void ShowHighScores() {
  SetColor(12);
  OutTextXY(250, 15, "KORVANEX");
  SetColor(15);
  OutTextXY(195, 40, "H I G H   S C O R E S");
  for (int place = HighScoreEntryCount; place >= 1; --place) DrawRow(place);
}

int16_t HighScorePlace(uint16_t score) {
  int16_t place = 0;
  for (int i = HighScoreEntryCount; i >= 1; --i) {
    if (score >= Stored.Entries[i - 1].Points) place = static_cast<int16_t>(i);
  }
  return place;
}

void InsertHighScore(int16_t place, const std::string& name, uint16_t score, uint8_t levelMark) {
  if (place < 1 || place > HighScoreEntryCount) return;
  for (int i = HighScoreEntryCount - 1; i >= place; --i) Stored.Entries[i] = Stored.Entries[i - 1];
  HighScoreEntry& entry = Stored.Entries[place - 1];
  const size_t length = std::min<size_t>(name.size(), MaxNameLength);
  entry.NameLength = static_cast<uint8_t>(length);
  std::copy_n(name.begin(), length, entry.Name.begin());  // the bytes after the name keep theirs
  entry.Points = score;
  entry.LevelMark = levelMark;
  const CalendarDate today = Today();
  entry.Day = static_cast<uint8_t>(today.Day);
  entry.Month = static_cast<uint8_t>(today.Month);
  entry.Year = static_cast<uint8_t>(today.Year - 1900);
}

std::string ReadHighScoreName() {
  std::string name;
  for (;;) {
    SetFillStyle(1, 0);
    Bar(200, 200, 600, 300);
    SetColor(14);
    OutTextXY(200, 200, name);
    BlinkCursorUntilKey(name);
    const uint8_t key = ReadKey();
    if (key == 0) {
      // A key without a character: only the left arrow (scan code 75) acts, as Backspace.
      if (ReadKey() == 75 && !name.empty()) name.pop_back();
    } else if (key == 8) {
      if (!name.empty()) name.pop_back();
    } else if (key == 13) {
      return name;
    } else if (key == 27) {
      return {};
    } else if (name.size() < MaxNameLength) {
      name.push_back(static_cast<char>(key));
    }
  }
}

void EnterHighScore() {
  OfferPlace(0);
  if (GameMode() > 0) OfferPlace(1);
}

}  // namespace korvanex
