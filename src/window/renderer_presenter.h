// Presenting through SDL's renderer: the picture as a texture the graphics card scales (vsync on).
#pragma once

#include <memory>

#include "window/presenter.h"

namespace korvanex {

class RendererPresenter : public Presenter {
 public:
  enum class Kind { Accelerated, Software };

  // Takes the window when it succeeds; nullptr (the window left with the caller) otherwise, also
  // when an accelerated renderer turns out to rasterise on the processor.
  static std::unique_ptr<Presenter> Create(SdlWindow& window, Kind kind);

  void ShowGraphics(std::span<const uint8_t> indices) override;
  void ShowText(std::span<const uint8_t> indices) override;
  void Repaint() override;

 private:
  RendererPresenter(SdlWindow window, SdlRenderer renderer, SdlTexture graphics, SdlTexture text);
  void Upload(SDL_Texture* texture, std::span<const uint8_t> indices, int width, int height);

  SdlRenderer renderer_;
  SdlTexture graphics_;
  SdlTexture text_;
  SDL_Texture* shown_ = nullptr;  // one of the two textures above
};

}  // namespace korvanex
