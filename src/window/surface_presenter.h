// Presenting into the window's own pixels: scaled on the processor, only what changed is redrawn.
#pragma once

#include <cstdint>
#include <memory>

#include "picture/picture_scaler.h"
#include "window/presenter.h"

namespace korvanex {

class SurfacePresenter : public Presenter {
 public:
  // Takes the window when its pixels can be drawn into directly; nullptr otherwise.
  static std::unique_ptr<Presenter> Create(SdlWindow& window, const PresentOptions& options);

  void ShowGraphics(std::span<const uint8_t> indices) override;
  void ShowText(std::span<const uint8_t> indices) override;
  void Repaint() override;

 private:
  explicit SurfacePresenter(SdlWindow window) : Presenter(std::move(window)) {}
  void Show(std::span<const uint8_t> indices, int width, int height);

  // Also keeps the picture last shown, for drawing it again.
  PictureScaler scaler_;
};

}  // namespace korvanex
