// The window's pads through SDL: a virtual pad plugged in, its buttons and stick read as controls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "window/gamepads.h"

namespace korvanex {
namespace {

// A virtual game controller as SDL's virtual joystick driver makes one.
class VirtualPad {
 public:
  // The pad has as many axes and buttons as SDL's controller enums have values, so Button and Axis
  // can pass those values on as joystick indices.
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Korvanex test pad";
    // A negative index means the attach failed. Then, as when the opening fails, joystick_ stays
    // null and Ready() answers false; tests check it before they touch the controls.
    deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    if (deviceIndex_ >= 0) joystick_ = SDL_JoystickOpen(deviceIndex_);
  }
  ~VirtualPad() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Ready() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down) {
    // Only sets the virtual state; the pads see it after the next Pump.
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
  }

 private:
  int deviceIndex_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

// Lets SDL deliver what happened; answers whether a pad arrived or left.
bool Pump(Gamepads& pads) {
  SDL_GameControllerUpdate();
  // HandleEvent stands left of the || below, so it is called for every event, even once a device
  // change has been seen.
  bool devices = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) devices = pads.HandleEvent(event) || devices;
  return devices;
}

class GamepadSdlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  // Runs after the test's body, whose pads are destroyed by then, so their SDL handles are closed
  // before SDL shuts down.
  void TearDown() override { SDL_Quit(); }
};

TEST_F(GamepadSdlTest, AVirtualPadsControlsAreRead) {
  // Built before the virtual pad, so the pad's arrival reaches it as an event.
  Gamepads pads({});
  VirtualPad pad;
  ASSERT_TRUE(pad.Ready()) << SDL_GetError();
  EXPECT_TRUE(Pump(pads));
  ASSERT_TRUE(pads.AnyConnected());
  // A connected pad at rest is an empty set of controls; a free slot has no value at all.
  EXPECT_EQ(pads.States()[0], PadControls{});
  EXPECT_FALSE(pads.States()[1].has_value());

  struct Case {
    SDL_GameControllerButton Button;
    PadControls Expected;
  };
  // Not one to one: both shoulders give the same control, and the d-pad's up gives two where its
  // down gives one.
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, Controls({PadControl::A})},
      {SDL_CONTROLLER_BUTTON_B, Controls({PadControl::B})},
      {SDL_CONTROLLER_BUTTON_X, Controls({PadControl::X})},
      {SDL_CONTROLLER_BUTTON_Y, Controls({PadControl::Y})},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Controls({PadControl::Shoulder})},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Controls({PadControl::Shoulder})},
      {SDL_CONTROLLER_BUTTON_START, Controls({PadControl::Start})},
      {SDL_CONTROLLER_BUTTON_BACK, Controls({PadControl::Back})},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Controls({PadControl::Left})},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Controls({PadControl::Right})},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Controls({PadControl::Up, PadControl::DpadUp})},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Controls({PadControl::DpadDown})},
  };
  for (const Case& c : cases) {
    pad.Button(c.Button, true);
    Pump(pads);
    EXPECT_EQ(pads.States()[0], c.Expected) << c.Button;
    // Each button is let go before the next, so an expected set holds one button's controls and
    // nothing left over.
    pad.Button(c.Button, false);
    Pump(pads);
    EXPECT_EQ(pads.States()[0], PadControls{}) << c.Button;
  }
  // The stick: a third of its way counts, less does not; up thrusts, the d-pad's up is apart.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  // SDL's vertical axis is negative upwards. -20000 of 32768 is about 61 percent of the way, well
  // past the third.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
  Pump(pads);
  EXPECT_EQ(pads.States()[0], Controls({PadControl::Left, PadControl::Up}));
  // About 15 percent of the way: the stick is off centre but does not count.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 5000);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  Pump(pads);
  EXPECT_EQ(pads.States()[0], PadControls{});
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Pump(pads);
  EXPECT_EQ(pads.States()[0], Controls({PadControl::Right}));
}

TEST_F(GamepadSdlTest, PadsTakeTheFirstFreeSlotInEitherOrder) {
  Gamepads pads({});
  // Held by pointer, so that a pad can be unplugged in the middle of the test by a reset.
  auto first = std::make_unique<VirtualPad>();
  auto second = std::make_unique<VirtualPad>();
  ASSERT_TRUE(first->Ready() && second->Ready()) << SDL_GetError();
  Pump(pads);
  ASSERT_TRUE(pads.States()[0] && pads.States()[1]);
  // The held button marks the second pad: slot 1 must go on showing B while the first leaves and
  // returns.
  second->Button(SDL_CONTROLLER_BUTTON_B, true);
  Pump(pads);
  EXPECT_EQ(pads.States()[1], Controls({PadControl::B}));
  // The first pad is unplugged and plugged in again: it comes back to the first slot.
  first.reset();
  Pump(pads);
  EXPECT_FALSE(pads.States()[0].has_value());
  EXPECT_EQ(pads.States()[1], Controls({PadControl::B}));
  // Slot 0 is the first free one, so the new pad lands there, and with nothing pressed it cannot
  // be mistaken for the second.
  first = std::make_unique<VirtualPad>();
  Pump(pads);
  EXPECT_EQ(pads.States()[0], PadControls{});
  EXPECT_EQ(pads.States()[1], Controls({PadControl::B}));
}

// The pad database is read only from a plain file of a sensible size: a FIFO or a huge file is
// reported and left, never waited on or read into memory whole; a good file's mappings are taken.
TEST_F(GamepadSdlTest, TheMappingsFileIsReadOnlyWhenItIsSane) {
  char pattern[] = "/tmp/korvanex-pads-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const char guid[] = "03000000000000000000000000007801";
  const std::string line = std::string(guid) + ",Korvanex file pad,a:b0,b:b1,platform:Linux,\n";
  {
    std::ofstream(folder / "good.txt") << line;
    Gamepads pads(folder / "good.txt");
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    EXPECT_NE(mapping, nullptr);
    SDL_free(mapping);
  }
  ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0600), 0);
  {
    std::ofstream huge(folder / "huge.txt");
    huge << std::string(size_t{5} << 20, '#') << '\n';
  }
  for (const char* name : {"fifo.txt", "huge.txt"}) {
    ::testing::internal::CaptureStderr();
    { Gamepads pads(folder / name); }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(name), std::string::npos) << said;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korvanex
