// Opening and closing the pads SDL reports, and reading their buttons, d-pad and stick.
#include "window/gamepads.h"

#include <cerrno>
#include <iostream>
#include <system_error>
#include <vector>

#include "store/atomic_file.h"

namespace korvanex {
namespace {

// Pads are followed through SDL's device events and turned into control bits on demand. The
// constructor only adds mappings; HandleEvent then puts an arriving pad into a free slot or
// empties the slot of one that left, and States polls whatever the slots hold at that moment. A
// pad keeps its slot until it is removed, so one pad leaving does not move the other to another
// player.
constexpr Sint16 StickThreshold = 32767 / 3;
// The community's database of every known pad is about half a megabyte.
constexpr uint64_t PadMappingsLimit = uint64_t{4} << 20;

}  // namespace

Gamepads::Gamepads(const std::filesystem::path& mappingsFile) {
  if (!subsystem_.Ready()) return;
  std::error_code error;
  // With the error argument a failed check does not throw; it answers false and the file is
  // skipped without a message.
  if (mappingsFile.empty() || !std::filesystem::exists(mappingsFile, error)) return;
  // Only a plain file of a sensible size, read without waiting on a FIFO or a device.
  std::vector<uint8_t> bytes;
  if (const auto failure = ReadWholeFile(mappingsFile, bytes, PadMappingsLimit)) {
    std::cerr << "korvanex: the pad mappings are not read: "
              << (failure->Number == EFBIG ? mappingsFile.string() + ": larger than " +
                                                 std::to_string(PadMappingsLimit >> 20) + " MB"
                                           : failure->Message())
              << '\n';
    return;
  }
  // SDL reads straight from `bytes`, which therefore has to live through this call; the final 1
  // has SDL free the stream object, not the bytes.
  SDL_GameControllerAddMappingsFromRW(
      SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  // Pads already there come as device events too.
}

void Gamepads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // Device indices can shift as pads come and go, while an instance id stays with a connected pad,
  // so a pad announced twice is recognised by its id.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const SdlController& pad : pads_) {
    if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.get())) == id) return;
  }
  for (SdlController& pad : pads_) {
    if (pad) continue;
    // A failed open leaves the slot null and so still free for the next pad. With every slot
    // taken, the loop ends and the pad stays unopened.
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
        // A removal event carries an instance id in `which`, unlike the added event above, whose
        // `which` is a device index.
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
  // SDL's y axis grows downwards, so pushing up is negative. The threshold is 10922 and must be
  // passed: -10922 is still rest, -10923 counts. The stick feeds Left, Right and Up only; DpadUp
  // and DpadDown come from the d-pad alone.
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
