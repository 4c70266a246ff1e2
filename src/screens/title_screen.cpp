// The title screen: the name entry, the table, the options, the level choice and the attract rocks.
#include "screens/title_screen.h"

#include <array>

#include "gameplay/game_state.h"
#include "gameplay/level_setup.h"
#include "objects/object_update.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "screens/high_scores.h"
#include "screens/status_line.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr uint32_t AttractIdleTicks = 900;  // about 49.5 seconds before the rocks start to drift

// The attract animation of the first title screen: level 9's rocks are discarded and three rocks,
// large, medium and small, wait at random places, slowed to drift backwards.
void PrepareAttractRocks() {
  Game.Level[0] = 9;
  ResetGame();
  SetUpLevel(0);
  FreeObjects(0);
  Game.LevelSpeed[0] = -1.0;
  for (int size : {18, 13, 8}) {
    const int x = static_cast<int>(Random(640));  // x is drawn before y
    const int y = static_cast<int>(Random(480));
    CreateObject(x, y, size, 0, 0);
  }
  Game.FrameDeadline = TickCount() + AttractIdleTicks;
}

// One pass of the animation: waits for the deadline or a key; a key ends the animation for good,
// otherwise the rocks move one step.
void StepAttractRocks() {
  const uint32_t now = TickCount();
  uint32_t remaining = Game.FrameDeadline > now ? Game.FrameDeadline - now : 0;
  if (remaining > AttractIdleTicks) remaining = 0;  // the counter passed midnight
  if (remaining > 0) WaitTicks(remaining, [] { return KeyPressed(); });
  Game.FrameDeadline = TickCount() + 1;
  if (KeyPressed()) {
    FreeObjects(0);
    Game.TitleDemo = false;
  } else {
    UpdateObjects();
  }
}

// The next key as the title screen reads it: a key without a character gives its scan code; 0 when
// no key is waiting.
uint8_t PollTitleKey() {
  uint8_t key = 0;
  while (key == 0 && KeyPressed()) key = ReadKey();
  return key;
}

}  // namespace

bool RunTitleScreen() {
  Game.Lives = {0, 0};
  Game.CurrentPlayer = 0;
  ClearScreenAndStatus();
  if (Game.TitleDemo) PrepareAttractRocks();
  EnterHighScore();
  if (Game.BlockChanged) KeepStoredBlock();  // the entry is kept before the replay
  MarkGameEnded();
  SetUserCharSize(3, 2, 3, 2);
  ShowHighScores();
  DrawTitlePicture();
  DrawTitleHelp();
  DrawTitleLegend();
  bool quit = false;
  int choice = NoTitleChoice;
  SetColor(15);
  DrawOptions();
  SetPlayPhase(PlayPhase::TitleScreen);
  while (choice == NoTitleChoice) {
    if (Game.TitleDemo) StepAttractRocks();
    const uint8_t key = PollTitleKey();
    if (key == 0) continue;
    choice = DispatchTitleKey(TranslateTitleKey(key, KeyFlags()), quit);
  }
  SetPlayPhase(PlayPhase::Other);
  Game.Level = {static_cast<int16_t>(choice), static_cast<int16_t>(choice)};
  SetUserCharSize(3, 3, 3, 3);
  if (Game.TitleDemo) FreeObjects(0);
  Game.TitleDemo = false;
  return !quit;
}

void DrawOptions() {
  SetFillStyle(1, 0);
  Bar(130, 398, 177, 447);
  SetColor(15);
  static constexpr std::array<const char*, 4> SoundNames = {"immer", "oft", "selten", "nie"};
  OutTextXY(130, 395, Stored.SoundLevel <= 2 ? SoundNames[Stored.SoundLevel] : SoundNames[3]);
  OutTextXY(130, 435, "1/" + IntToText(Game.BrakeFactor));
  OutTextXY(130, 415, GameMode() == 1 ? "2" : "1");
  SetColor(14);
  if (GameMode() == 2) OutTextXY(138, 415, "+1");
  if (GameMode() == 3) OutTextXY(138, 415, "-1");
  DrawSecondPlayerKeys(GameMode() > 1);
}

void DrawSecondPlayerKeys(bool show) {
  static constexpr std::array<const char*, 6> Keys = {"1, 3", "2", "TAB", "C", "B", "L.SHIFT"};
  SetColor(show ? 14 : 0);
  for (size_t i = 0; i < Keys.size(); ++i) {
    OutTextXY(370, 300 + 20 * static_cast<int>(i), Keys[i]);
  }
  SetColor(15);
}

}  // namespace korvanex
