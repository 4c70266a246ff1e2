// Presenting through SDL's renderer: the picture as a texture the graphics card scales (vsync on).
#pragma once

#include <memory>
#include <vector>

#include "window/presenter.h"

namespace korvanex {

class RendererPresenter : public Presenter {
 public:
  enum class Kind { Accelerated, Software };

  // Takes the window when it succeeds; nullptr (the window left with the caller) otherwise, also
  // when an accelerated renderer turns out to rasterise on the processor.
  static std::unique_ptr<Presenter> Create(SdlWindow& window, Kind kind,
                                           const PresentOptions& options);

  void ShowGraphics(std::span<const uint8_t> indices) override;
  void ShowText(std::span<const uint8_t> indices) override;
  void Repaint() override;

 private:
  // A picture's texture and what it holds, to upload only the rows that changed.
  struct Picture {
    SdlTexture Texture;
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Shown;
  };

  RendererPresenter(SdlWindow window, SdlRenderer renderer, Picture graphics, Picture text,
                    const PresentOptions& options);
  void Upload(Picture& picture, std::span<const uint8_t> indices);
  // Sharp scaling: the picture blown up to whole multiples at least the size of `place`, for the
  // card to shrink linearly; nullptr when the place is itself a whole multiple.
  SDL_Texture* Enlarged(const Picture& picture, int placeWidth, int placeHeight);
  void DrawFrame(int outputWidth, int outputHeight, const SDL_Rect& place);
  // The vector picture's changes uploaded into its texture, of the place's size; false when
  // there is no texture for it.
  bool UploadVector(VectorWindowPicture& vector, int outputWidth, int outputHeight);

  SdlRenderer renderer_;
  Picture graphics_;
  Picture text_;
  Picture* shown_ = nullptr;  // one of the two pictures above
  PresentOptions options_;
  SdlTexture vectorTexture_;
  PictureRect vectorPlace_;
  std::vector<uint32_t> vectorBand_;
  SdlTexture enlarged_;
  int enlargedWidth_ = 0;
  int enlargedHeight_ = 0;
};

}  // namespace korvanex
