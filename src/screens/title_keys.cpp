// The title screen's keys: Alt+digits and shifted digits become level codes, and what each does.
#include "gameplay/game_state.h"
#include "pc/keyboard.h"
#include "screens/title_screen.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// An option was changed: the block is written back at exit, and the values are shown anew.
int OptionChanged() {
  Game.BlockChanged = true;
  DrawOptions();
  return NoTitleChoice;
}

}  // namespace

uint8_t TranslateTitleKey(uint8_t key, uint8_t keyFlags) {
  if (key >= 120 && key <= 131 && (keyFlags & FlagAlt) != 0) return static_cast<uint8_t>(key - 61);
  if (key >= 33 && key <= 41) return static_cast<uint8_t>(key + 36);
  if (key == 61) return 78;
  return key;
}

int DispatchTitleKey(uint8_t key, bool& quit) {
  if (key == 13 || key == 32) return 0;
  if (key == 66 || key == 98) {
    Game.BrakeFactor = static_cast<uint8_t>(Game.BrakeFactor * 2 > 8 ? 1 : Game.BrakeFactor * 2);
    return OptionChanged();
  }
  if (key >= 48 && key <= 79) return key - 48;
  if (key == 84 || key == 116) {
    Stored.SoundLevel = static_cast<uint8_t>((Stored.SoundLevel + 1) & 3);
    return OptionChanged();
  }
  if (key == 83 || key == 115) {
    Stored.GameMode = static_cast<uint8_t>(Stored.GameMode >= 3 ? 0 : Stored.GameMode + 1);
    return OptionChanged();
  }
  if (key == 27) {
    quit = true;
    return 1;
  }
  return NoTitleChoice;
}

}  // namespace korvanex
