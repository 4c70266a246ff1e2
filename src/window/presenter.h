// The game's window: shows the graphics screen or the text screen as a crisp 4:3 picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pc/text_render.h"
#include "picture/letterbox.h"
#include "window/sdl_handles.h"
#include "window/window_placement.h"

namespace korvanex {

// How the picture is shown: the scaling, and the faint frame around it where bars show.
struct PresentOptions {
  korvanex::Scaling Scaling = korvanex::Scaling::Sharp;
  bool Frame = true;
};

class Presenter {
 public:
  static constexpr int TextWidth = TextImageWidth;
  static constexpr int TextHeight = TextImageHeight;

  // Opens the window titled "Korvanex" with the best way of drawing into it this machine has;
  // nullptr when there is no display to open it on.
  static std::unique_ptr<Presenter> Open(const WindowOptions& options);

  virtual ~Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Shows a picture of colour indices (graphics 640 x 480, text 640 x 400), both in the same 4:3
  // place.
  virtual void ShowGraphics(std::span<const uint8_t> indices) = 0;
  virtual void ShowText(std::span<const uint8_t> indices) = 0;
  // Shows the last picture again (after the window was uncovered or resized).
  virtual void Repaint() = 0;

  // Desktop fullscreen on or off; a display that refuses it leaves the window as it is.
  void ToggleFullscreen();
  // The time between two refreshes of the display the window is on.
  int64_t RefreshMicros() const;
  // Fullscreen or not, and the window's size in a window (also while fullscreen).
  WindowPlacement Placement() const;
  // The window's title ("Korvanex" and what a net game says of its connection).
  void SetTitle(const std::string& title);

 protected:
  explicit Presenter(SdlWindow window) : window_(std::move(window)) {}
  SDL_Window* Window() const { return window_.get(); }

 private:
  SdlWindow window_;
  // The window's size before it last went fullscreen.
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
};

}  // namespace korvanex
