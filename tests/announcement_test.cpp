// The texts that open a turn: the Risiko announcements, the gravity letters and the player message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "gameplay/game_state.h"
#include "gameplay/turn_texts.h"
#include "gameplay_test_support.h"
#include "pc/random.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// The smallest x and y of the pixels of each colour on the screen (ScreenWidth/Height when none).
struct ColourCorners {
  std::array<int, 16> Left{};
  std::array<int, 16> Top{};
  std::array<int, 16> Count{};
};

ColourCorners FindCorners() {
  ColourCorners corners;
  corners.Left.fill(ScreenWidth);
  corners.Top.fill(ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint8_t c = Screen().At(x, y);
      corners.Left[c] = std::min(corners.Left[c], x);
      corners.Top[c] = std::min(corners.Top[c], y);
      ++corners.Count[c];
    }
  }
  return corners;
}

class AnnouncementTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    Stored.GameMode = 0;
    Game.CurrentPlayer = 0;
    Game.GravityOn[0] = false;
    Game.RisikoLevel[0] = true;
    ClearDevice();
  }
};

TEST_F(AnnouncementTest, RisikoTextGrowsDownTheScreenInColourAfterColour) {
  Game.Level[0] = 3;
  Keyboard().TypeCharacter('q');  // every wait ends at once; the key stays
  ShowAnnouncement();
  EXPECT_TRUE(KeyPressed());
  SaveScreenForViewing("risiko_announcement");
  const ColourCorners corners = FindCorners();
  // Step i draws "Risiko !" in colour i with its top-left at (300, 20 i); the later, larger texts
  // are drawn over the earlier ones, so every colour that is left starts at or below its step.
  for (int i = 6; i <= 15; ++i) {
    ASSERT_GT(corners.Count[i], 0) << "colour " << i;
    EXPECT_GE(corners.Left[i], 300) << "colour " << i;
    EXPECT_LE(corners.Left[i], 300 + 4) << "colour " << i;
    EXPECT_GE(corners.Top[i], 20 * i) << "colour " << i;
    EXPECT_LT(corners.Top[i], 20 * i + 20) << "colour " << i;
  }
}

TEST_F(AnnouncementTest, TrickleRisikoTextsStandWhereTheirDrawsPutThem) {
  Game.Level[0] = 6;
  Randomize(4711);
  // x is drawn before y at every step.
  std::array<int, 16> x{};
  std::array<int, 16> y{};
  for (int i = 1; i <= 15; ++i) {
    x[i] = static_cast<int>(Random(500));
    y[i] = static_cast<int>(Random(400));
  }
  Randomize(4711);
  Keyboard().TypeCharacter('q');  // every wait ends at once; the key stays
  ShowAnnouncement();
  EXPECT_TRUE(KeyPressed());
  SaveScreenForViewing("trickle_announcement");
  const ColourCorners corners = FindCorners();
  for (int i = 6; i <= 15; ++i) {
    if (corners.Count[i] == 0) continue;  // wholly covered by later texts
    EXPECT_GE(corners.Left[i], x[i]) << "colour " << i;
    EXPECT_GE(corners.Top[i], y[i]) << "colour " << i;
  }
  // The largest, last text is not covered by anything: it starts right at its place.
  ASSERT_GT(corners.Count[15], 0);
  EXPECT_LE(corners.Left[15], x[15] + 4);
  EXPECT_LE(corners.Top[15], y[15] + 20);
}

TEST_F(AnnouncementTest, ScrollLockLeavesAGravityLevelUnannounced) {
  Game.RisikoLevel[0] = false;
  Game.GravityOn[0] = true;
  SetKeyFlags(FlagScrollLock);
  const int64_t start = TicksSinceStart();
  ShowAnnouncement();
  EXPECT_EQ(TicksSinceStart(), start);  // no wait
  EXPECT_EQ(FindCorners().Count[0], ScreenWidth * ScreenHeight);
}

}  // namespace
}  // namespace korvanex
