// Opening and closing the pads SDL reports, and reading their buttons, d-pad and stick.
#include "window/gamepads.h"

#include <system_error>

namespace korvanex {
namespace {

// Keeps opened controllers in a fixed set of slots and turns their present state into control
// bits. HandleEvent fills and frees slots from SDL's device events, so those must reach it before
// States has a pad to read. A pad keeps its slot until it is removed, so one pad leaving does not
// renumber the others.
constexpr Sint16 StickThreshold = 32767 / 3;

}  // namespace

Gamepads::Gamepads(const std::filesystem::path& mappingsFile) {
  if (!subsystem_.Ready()) return;
  std::error_code error;
  // With the error code passed in, a path that cannot be examined counts as no file instead of
  // throwing.
  if (!mappingsFile.empty() && std::filesystem::is_regular_file(mappingsFile, error)) {
    SDL_GameControllerAddMappingsFromFile(mappingsFile.c_str());
  }
  // Pads already there come as device events too.
}

void Gamepads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // The added event carries a device index, which can shift as devices come and go, while the
  // removed event carries this lasting instance ID. Comparing IDs also keeps a pad reported twice
  // from taking two slots.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const SdlController& pad : pads_) {
    if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.get())) == id) return;
  }
  for (SdlController& pad : pads_) {
    if (pad) continue;
    // If opening fails the slot stays empty for a later pad; when every slot is taken the new pad
    // is ignored.
    pad.reset(SDL_GameControllerOpen(deviceIndex));
    return;
  }
}

bool Gamepads::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (SdlController& pad : pads_) {
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.get())) ==
                       event.cdevice.which) {
          pad.reset();
        }
      }
      return true;
    default:
      return false;
  }
}

GamepadKeys::PadStates Gamepads::States() const {
  GamepadKeys::PadStates states;
  for (int slot = 0; slot < GamepadKeys::Slots; ++slot) {
    if (pads_[slot]) states[slot] = ControlsOf(pads_[slot].get());
  }
  return states;
}

bool Gamepads::AnyConnected() const {
  for (const SdlController& pad : pads_) {
    if (pad) return true;
  }
  return false;
}

PadControls Gamepads::ControlsOf(SDL_GameController* controller) {
  const auto button = [controller](SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(controller, b) != 0;
  };
  // The threshold is 32767 / 3 = 10922 and the comparisons are strict, so 10922 still counts as
  // centred and 10923 as Right. SDL's y axis is negative upwards. The stick feeds Left, Right and
  // Up only, while the d-pad's up button sets both Up and DpadUp.
  const Sint16 x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  const Sint16 y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
  PadControls controls;
  const auto set = [&controls](PadControl control, bool on) {
    controls.set(static_cast<size_t>(control), on);
  };
  set(PadControl::Left, button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -StickThreshold);
  set(PadControl::Right, button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > StickThreshold);
  set(PadControl::Up, button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -StickThreshold);
  set(PadControl::DpadUp, button(SDL_CONTROLLER_BUTTON_DPAD_UP));
  set(PadControl::DpadDown, button(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
  set(PadControl::A, button(SDL_CONTROLLER_BUTTON_A));
  set(PadControl::B, button(SDL_CONTROLLER_BUTTON_B));
  set(PadControl::X, button(SDL_CONTROLLER_BUTTON_X));
  set(PadControl::Y, button(SDL_CONTROLLER_BUTTON_Y));
  set(PadControl::Shoulder,
      button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) || button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
  set(PadControl::Start, button(SDL_CONTROLLER_BUTTON_START));
  set(PadControl::Back, button(SDL_CONTROLLER_BUTTON_BACK));
  return controls;
}

}  // namespace korvanex
