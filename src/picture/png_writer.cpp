// PNG output through libpng, 8-bit RGB without interlacing.
#include "picture/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace korvanex {
namespace {

// Turns 0xRRGGBB pixels into a PNG through libpng, sent either to a file or to a byte vector. Both
// public functions let RgbRows check the size and lay out the bytes, then create a PngWriteState
// and pass it to WriteRows, which serves both targets. The row pointers point into the byte
// vector, so the caller keeps both vectors alive and unresized until WriteRows returns.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Owns libpng's write and info structures.
class PngWriteState {
 public:
  PngWriteState()
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)) {
    if (png_) info_ = png_create_info_struct(png_);
  }
  // libpng accepts null pointers here, so a state that was only half created is released the same
  // way.
  ~PngWriteState() { png_destroy_write_struct(&png_, &info_); }
  // A copy would destroy the same libpng structures twice.
  PngWriteState(const PngWriteState&) = delete;
  PngWriteState& operator=(const PngWriteState&) = delete;

  bool Ready() const { return png_ != nullptr && info_ != nullptr; }
  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Where libpng's output goes: a file or a byte buffer.
struct PngTarget {
  std::FILE* File = nullptr;
  std::vector<uint8_t>* Bytes = nullptr;
};

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// A vector has nothing to flush, but with a null function libpng would use its own flush and treat
// the vector as a FILE.
void FlushNothing(png_structp) {}

// libpng reports errors by longjmp, so everything with a destructor lives outside this function.
bool WriteRows(PngWriteState& state, PngTarget target, const RgbImage& image, bool alpha,
               std::vector<png_bytep>& rows) {
  // Returns 0 when first called; a later libpng error jumps back here with a nonzero value.
  if (setjmp(png_jmpbuf(state.Png()))) return false;
  if (target.File != nullptr) {
    png_init_io(state.Png(), target.File);
  } else {
    png_set_write_fn(state.Png(), target.Bytes, AppendToBytes, FlushNothing);
  }
  png_set_IHDR(state.Png(), state.Info(), static_cast<png_uint_32>(image.Width),
               static_cast<png_uint_32>(image.Height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(state.Png(), state.Info());
  png_write_image(state.Png(), rows.data());
  png_write_end(state.Png(), nullptr);
  return true;
}

// The picture's rows as libpng takes them; false for a picture whose size does not add up.
bool RgbRows(const RgbImage& image, std::optional<uint32_t> transparentColour,
             std::vector<png_byte>& bytes, std::vector<png_bytep>& rows) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height) {
    return false;
  }
  const size_t channels = transparentColour ? 4 : 3;
  bytes.resize(image.Pixels.size() * channels);
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    // With alpha, pixel 2 starts at byte 8, without it at byte 6.
    png_byte* pixel = bytes.data() + channels * i;
    // Each cast keeps the low byte: 0x123456 becomes 0x12, 0x34, 0x56.
    pixel[0] = static_cast<png_byte>(image.Pixels[i] >> 16);
    pixel[1] = static_cast<png_byte>(image.Pixels[i] >> 8);
    pixel[2] = static_cast<png_byte>(image.Pixels[i]);
    // Compares all 32 bits, so bits above the red byte count here although the colour bytes drop
    // them.
    if (transparentColour) pixel[3] = image.Pixels[i] == *transparentColour ? 0 : 0xFF;
  }
  rows.resize(static_cast<size_t>(image.Height));
  for (int y = 0; y < image.Height; ++y)
    rows[y] = bytes.data() + static_cast<size_t>(y) * image.Width * channels;
  return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const RgbImage& image,
              std::optional<uint32_t> transparentColour) {
  std::vector<png_byte> bytes;
  std::vector<png_bytep> rows;
  // Comes before fopen, whose "wb" would empty an existing file even for a rejected picture.
  if (!RgbRows(image, transparentColour, bytes, rows)) return false;
  const std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) return false;
  PngWriteState state;
  if (!state.Ready()) return false;
  if (!WriteRows(state, {out.get(), nullptr}, image, transparentColour.has_value(), rows)) {
    return false;
  }
  // Buffered bytes may fail only when they reach the disk, so they are flushed before success is
  // reported.
  return std::fflush(out.get()) == 0 && !std::ferror(out.get());
}

bool EncodePng(const RgbImage& image, std::vector<uint8_t>& png,
               std::optional<uint32_t> transparentColour) {
  std::vector<png_byte> bytes;
  std::vector<png_bytep> rows;
  // Cleared before the size check, so a rejected picture leaves no old bytes behind.
  png.clear();
  if (!RgbRows(image, transparentColour, bytes, rows)) return false;
  PngWriteState state;
  if (!state.Ready()) return false;
  return WriteRows(state, {nullptr, &png}, image, transparentColour.has_value(), rows);
}

}  // namespace korvanex
