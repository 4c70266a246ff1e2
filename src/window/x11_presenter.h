// Presenting on an X display without a picture of the whole window: each changed rectangle is
// scaled into a little memory shared with the display, the bars are filled by the display itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picture/picture_scaler.h"
#include "window/presenter.h"

namespace korvanex {

class X11Presenter : public Presenter {
 public:
  // Takes the window when it is on an X display showing 24-bit colour in 32-bit pixels;
  // nullptr (the window left with the caller) otherwise.
  static std::unique_ptr<Presenter> Create(SdlWindow& window, const PresentOptions& options);
  ~X11Presenter() override;

  void ShowGraphics(std::span<const uint8_t> indices) override;
  void ShowText(std::span<const uint8_t> indices) override;
  void Repaint() override;

 private:
  struct XObjects;  // the X connection's objects, kept out of this header
  X11Presenter(SdlWindow window, std::unique_ptr<XObjects> display);
  void Show(std::span<const uint8_t> indices, int width, int height);
  // Scales the window rectangle into the shared memory, or into the band without it, and sends it.
  void Send(const PictureRect& rect);

  // Without shared memory, the most pixels scaled and sent at once: small enough to stay in the
  // processor's cache.
  static constexpr int BandPixels = 64 * 1024;

  std::unique_ptr<XObjects> display_;
  // Also keeps the picture last shown, for drawing it again.
  PictureScaler scaler_;
  std::vector<uint32_t> band_;
};

}  // namespace korvanex
