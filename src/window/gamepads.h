// The desktop's gamepads through SDL's game controller API: opened as they come, read as controls.
#pragma once

#include <SDL.h>

#include <array>
#include <filesystem>

#include "input/gamepad_keys.h"
#include "window/sdl_handles.h"

namespace korvanex {

struct ControllerCloser {
  void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};
using SdlController = std::unique_ptr<SDL_GameController, ControllerCloser>;

// Up to two pads, in the order they were plugged in: a pad takes the first free slot, so the first
// pad plays player 1 and the second player 2 whichever came first. SDL's mapping database knows
// most pads; SDL_GAMECONTROLLERCONFIG and the mappings file add others.
class Gamepads {
 public:
  // `mappingsFile`: SDL's "gamecontrollerdb.txt" format, read when it exists.
  explicit Gamepads(const std::filesystem::path& mappingsFile);

  // A pad came or went; answers whether the event was one of those.
  bool HandleEvent(const SDL_Event& event);
  // What each slot's pad holds now.
  GamepadKeys::PadStates States() const;
  bool AnyConnected() const;

  // The controls a game controller holds (the stick counts from a third of its way).
  static PadControls ControlsOf(SDL_GameController* controller);

 private:
  void Open(int deviceIndex);

  SdlSubsystem subsystem_{SDL_INIT_GAMECONTROLLER};
  std::array<SdlController, GamepadKeys::Slots> pads_;
};

}  // namespace korvanex
