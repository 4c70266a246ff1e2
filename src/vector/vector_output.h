// The vector picture as a display shows it: its 4:3 place letterboxed in an output of any size,
// with the frame where bars show, or the text screen sharply scaled while graphics are off.
#pragma once

#include "picture/letterbox.h"
#include "picture/png_writer.h"
#include "vector/beam_picture.h"

namespace korvanex {

// The size of the vector picture an output of this size shows.
inline PictureRect VectorPlace(int outputWidth, int outputHeight) {
  return LetterboxRect(outputWidth, outputHeight);
}

// The output's pixels, 0xRRGGBB; the picture is the one for VectorPlace of the output.
RgbImage VectorOutput(const BeamPicture& picture, int outputWidth, int outputHeight,
                      bool frame = true);

}  // namespace korvanex
