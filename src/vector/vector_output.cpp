// Putting the vector picture (or the text screen) into an output of any size.
#include "vector/vector_output.h"

#include <algorithm>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/text_render.h"
#include "picture/picture_scaler.h"

namespace korvanex {

RgbImage VectorOutput(const BeamPicture& picture, int outputWidth, int outputHeight, bool frame) {
  RgbImage image{outputWidth, outputHeight,
                 std::vector<uint32_t>(static_cast<size_t>(outputWidth) * outputHeight, 0)};
  PictureScaler scaler;
  scaler.SetPalette(StandardPalette);
  scaler.SetFrame(frame);
  const PictureScaler::Target target{image.Pixels.data(), outputWidth, outputHeight, outputWidth};
  if (!GraphicsActive()) {
    const TextImage text = RenderText(Text(), true);
    scaler.Draw(text.Pixels, TextImageWidth, TextImageHeight, target);
    return image;
  }
  // The bars and the frame as the sharp picture has them, then the beams in the place.
  const std::vector<uint8_t> black(static_cast<size_t>(ScreenWidth) * ScreenHeight, 0);
  scaler.Draw(black, ScreenWidth, ScreenHeight, target);
  const PictureRect place = scaler.Place();
  if (place.Width == picture.Width() && place.Height == picture.Height()) {
    picture.Resolve({0, 0, place.Width, place.Height}, StandardPalette,
                    image.Pixels.data() + static_cast<size_t>(place.Y) * outputWidth + place.X,
                    outputWidth);
  }
  return image;
}

}  // namespace korvanex
