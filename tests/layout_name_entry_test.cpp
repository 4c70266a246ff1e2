// A German desktop's umlauts and sharp s reach the name entry as code page 437 characters.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "input/key_input.h"
#include "pc/cp437.h"
#include "screens/high_scores.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

class LayoutNameEntry : public HostedTest {};

TEST_F(LayoutNameEntry, TheLayoutsCharactersAreTheName) {
  KeyRepeat repeat;
  KeyInput input(Keyboard(), repeat);
  // The keys of a German keyboard by position, with the text its layout types (UTF-8 from the
  // desktop, as the window gets it).
  struct Stroke {
    Key Physical;
    const char* Utf8;
  };
  const Stroke strokes[] = {{Key::Apostrophe, "\xC3\xA4"},
                            {Key::Semicolon, "\xC3\xB6"},
                            {Key::LeftBracket, "\xC3\xBC"},
                            {Key::Minus, "\xC3\x9F"},
                            {Key::Z, "y"}};
  int64_t tick = 10;
  for (const Stroke& stroke : strokes) {
    AtTick(tick, [&input, stroke] {
      input.Press(stroke.Physical);
      const std::string cp437 = Utf8ToCp437(stroke.Utf8);
      input.Typed({reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size()}, false);
      input.EndOfEvents();
      input.Release(stroke.Physical);
    });
    tick += 5;
  }
  host_.PressAt(tick, Key::Enter);
  Game.HasClearedLevel = {true, false};
  Game.Score = {700, 0};
  EnterHighScore();
  const HighScoreEntry& entry = Stored.Entries[19];
  EXPECT_EQ(std::string(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength()),
            "\x84\x94\x81\xE1y");
}

}  // namespace
}  // namespace korvanex
