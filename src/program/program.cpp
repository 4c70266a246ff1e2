// The program's run: start-up in a fixed order, intro, gestures, title/game loop, exit path.
#include "program/program.h"

#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/random.h"
#include "program/intro.h"
#include "screens/high_scores.h"
#include "screens/title_screen.h"
#include "ships/ambient.h"
#include "ships/hits.h"
#include "ships/ship.h"
#include "sound/sound.h"
#include "store/file_patch.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr uint8_t LockBits = FlagInsert | FlagCapsLock | FlagNumLock;
constexpr uint8_t BothShiftsAndCtrl = FlagRightShift | FlagLeftShift | FlagCtrl;

// Keeps the machine attached to the host for one run, also when a run is ended by an exception.
class HostAttachment {
 public:
  explicit HostAttachment(Host& host) { AttachHost(host); }
  ~HostAttachment() { DetachHost(); }
  HostAttachment(const HostAttachment&) = delete;
  HostAttachment& operator=(const HostAttachment&) = delete;
};

// Reads the gestures held as the intro ends; false when the stored block failed its check.
bool HandleStartGestures() {
  const uint8_t flags = KeyFlags();
  if (flags & (FlagRightShift | FlagLeftShift)) ResetHighScores();
  if (!CheckStoredBlock((flags & BothShiftsAndCtrl) == BothShiftsAndCtrl)) {
    ClrScr();
    ShowCursor();
    WriteExitLine("Datei zerst\x94rt!");
    ReportDamagedStoreFile();
    return false;
  }
  return true;
}

// Num Lock on for the first player's keypad, Caps Lock off; the old lock bits are kept for the
// exit.
void ForceLockKeys() {
  SavedLockBits = KeyFlags() & LockBits;
  SetKeyFlags(static_cast<uint8_t>((KeyFlags() | FlagNumLock) & ~FlagCapsLock));
}

void RunTitlesAndGames() {
  while (!(KeyFlags() & FlagCtrl)) {
    if (!RunTitleScreen()) break;
    MarkGameBegins();
    PlayGame();
  }
}

void LeaveProgram() {
  MarkGameEnded();  // a game ended by the boss key has no title screen after it
  CloseGraph();
  SetKeyFlags(SavedLockBits);
  ShowCursor();
  NoSound();
  if (Game.BlockChanged) CheckStoredBlock(true);
}

}  // namespace

uint8_t SavedLockBits = 0;

void ResetAllState() {
  ResetGraphics();
  Keyboard().Reset();
  Text().Reset();
  Randomize(0);
  ResetGameState();
  ResetShips();
  ResetHits();
  ResetAmbient();
  ResetObjects();
  ResetSound();
  ResetStoredBlock();
  FilePatchStatus = 0;
  NewEntryPlace = 0;
  PreviousShipDistance = 0;
  SavedLockBits = 0;
}

bool StartGraphics() {
  RegisterBGIdriver();
  RegisterBGIfont();
  InitGraph(9, 2, "");
  if (GraphResult() != 0) {
    CloseGraph();
    WriteExitLine("VGA fehlt !");
    return false;
  }
  SetTextStyle(2, 0, 0);
  SetTextJustify(0, 2);
  SetFillStyle(1, 0);
  for (int p = 0; p < 2; ++p) {
    Game.Level[p] = 0;
    Game.Score[p] = 0;
  }
  return true;
}

int RunProgram(Host& host) {
  ResetAllState();
  const HostAttachment attachment(host);
  Randomize(host.ClockSeed());
  ClrScr();
  PreviousShipDistance = 0;
  HideCursor();
  DrawIntroScreen();
  IntroCounters counters;
  RunIntroLoop(counters);
  if (!HandleStartGestures()) return 1;
  ForceLockKeys();
  if (!StartGraphics()) {
    // The lock keys and the cursor go back as they were, so the failed start leaves no trace.
    SetKeyFlags(SavedLockBits);
    ShowCursor();
    return 1;
  }
  RunTitlesAndGames();
  LeaveProgram();
  return 0;
}

}  // namespace korvanex
