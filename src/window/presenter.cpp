// The game's window: creating it, choosing how to draw into it, fullscreen and the refresh rate.
#include "window/presenter.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "frontend/letterbox.h"
#include "window/renderer_presenter.h"
#include "window/surface_presenter.h"

namespace korvanex {
namespace {

// A graphics card the desktop can render with (a DRM render node).
bool HasGraphicsCard() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Presenter> Presenter::Open(const WindowOptions& options) {
  // The window's own pixels are sent to the display directly, not through an emulated texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const WindowPlacement place = FirstWindowPlacement(options);
  SdlWindow window(SDL_CreateWindow("Korvanex", place.X, place.Y, place.Width, place.Height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) return nullptr;
  SDL_SetWindowMinimumSize(window.get(), 1, 1);
  std::unique_ptr<Presenter> presenter;
  // A graphics card scales for free and keeps vsync; without one, redrawing only what changed on
  // the processor costs least.
  if (HasGraphicsCard()) {
    presenter = RendererPresenter::Create(window, RendererPresenter::Kind::Accelerated);
  }
  if (!presenter) presenter = SurfacePresenter::Create(window);
  if (!presenter) presenter = RendererPresenter::Create(window, RendererPresenter::Kind::Software);
  if (!presenter) return nullptr;
  if (place.Fullscreen) presenter->ToggleFullscreen();
  presenter->Repaint();  // black until the program draws
  return presenter;
}

void Presenter::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!fullscreen) SDL_GetWindowSize(Window(), &windowedWidth_, &windowedHeight_);
  // A refusal changes nothing; the game goes on in the window it has.
  if (SDL_SetWindowFullscreen(Window(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    return;
  // The mouse plays no part in the game: out of sight while the screen is all game.
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
}

WindowPlacement Presenter::Placement() const {
  WindowPlacement placement;
  placement.Fullscreen = (SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN) != 0;
  if (placement.Fullscreen) {
    placement.Width = windowedWidth_;
    placement.Height = windowedHeight_;
  } else {
    SDL_GetWindowPosition(Window(), &placement.X, &placement.Y);
    SDL_GetWindowSize(Window(), &placement.Width, &placement.Height);
  }
  return placement;
}

int64_t Presenter::RefreshMicros() const {
  SDL_DisplayMode mode{};
  const int display = std::max(SDL_GetWindowDisplayIndex(Window()), 0);
  int hz = 60;
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    hz = std::clamp(mode.refresh_rate, 30, 360);
  }
  return 1000000 / hz;
}

}  // namespace korvanex
