// Writing an RGB picture as a PNG file, one of its colours transparent where asked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace korvanex {

// An RGB picture, 0xRRGGBB a pixel, rows top to bottom.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
};

// Writes the picture; false when the file cannot be written. With a transparent colour the PNG
// has an alpha channel: that colour's pixels are see-through, all others opaque.
bool WritePng(const std::filesystem::path& file, const RgbImage& image,
              std::optional<uint32_t> transparentColour = std::nullopt);
// The picture as the bytes of a PNG file; false for a picture that cannot be encoded.
bool EncodePng(const RgbImage& image, std::vector<uint8_t>& png,
               std::optional<uint32_t> transparentColour = std::nullopt);

}  // namespace korvanex
