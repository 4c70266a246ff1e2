// The game's window: creating it, choosing how to draw into it, fullscreen and the refresh rate.
#include "window/presenter.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "picture/letterbox.h"
#include "window/renderer_presenter.h"
#include "window/surface_presenter.h"
#include "window/window_icon.h"
#include "window/x11_presenter.h"

namespace korvanex {
namespace {

// Room left for the window's title bar in the desktop's usable area.
constexpr int TitleBarAllowance = 32;

// A graphics card the desktop can render with (a DRM render node).
bool HasGraphicsCard() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

PresentOptions PresentOptionsFrom(const GameSettings& settings) {
  PresentOptions options;
  if (settings.Scaling == "integer") options.Scaling = Scaling::Integer;
  if (settings.Scaling == "nearest") options.Scaling = Scaling::Nearest;
  options.Vector = settings.Scaling == "vector";
  options.BeamWidth = settings.BeamWidth;
  options.Glow = settings.Glow == "soft";
  options.Frame = settings.Frame;
  return options;
}

}  // namespace

std::unique_ptr<Presenter> Presenter::Open(const WindowOptions& windowOptions) {
  const PresentOptions options = PresentOptionsFrom(windowOptions.Settings);
  // The window's own pixels are sent to the display directly, not through an emulated texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const WindowPlacement place = FirstWindowPlacement(windowOptions);
  SdlWindow window(SDL_CreateWindow("Korvanex", place.X, place.Y, place.Width, place.Height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) return nullptr;
  SetWindowIconPicture(window.get());
  // Below the screen's own size lines would drop out; a smaller desktop gets the most it has.
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
  const PictureRect minimum = MinimumWindowSize(usable.w, usable.h - TitleBarAllowance);
  SDL_SetWindowMinimumSize(window.get(), minimum.Width, minimum.Height);
  std::unique_ptr<Presenter> presenter;
  // A graphics card scales for free and keeps vsync; without one, redrawing only what changed on
  // the processor costs least, on an X display without keeping a picture of the whole window.
  if (HasGraphicsCard()) {
    presenter = RendererPresenter::Create(window, RendererPresenter::Kind::Accelerated, options);
  }
  if (!presenter) presenter = X11Presenter::Create(window, options);
  if (!presenter) presenter = SurfacePresenter::Create(window, options);
  if (!presenter) {
    presenter = RendererPresenter::Create(window, RendererPresenter::Kind::Software, options);
  }
  if (!presenter) return nullptr;
  // Watching the drawing calls from before the program draws its first.
  if (options.Vector) {
    presenter->vector_ =
        std::make_unique<VectorWindowPicture>(options.BeamWidth, options.Frame, options.Glow);
  }
  if (place.Fullscreen) presenter->ToggleFullscreen();
  presenter->Repaint();  // black until the program draws
  return presenter;
}

void Presenter::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(Window(), title.c_str());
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
