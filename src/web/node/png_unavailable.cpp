// The Node.js runner has no PNG library: a --shot fails like an unwritable file, every other output
// (screen dumps, state, the speaker log) is written as natively.
#include "picture/png_writer.h"

namespace korvanex {

bool WritePng(const std::filesystem::path& /*file*/, const RgbImage& /*image*/,
              std::optional<uint32_t> /*transparentColour*/) {
  return false;
}

bool EncodePng(const RgbImage& /*image*/, std::vector<uint8_t>& /*png*/,
               std::optional<uint32_t> /*transparentColour*/) {
  return false;
}

}  // namespace korvanex
