// Presenting through SDL's renderer: uploading pictures into textures and drawing them letterboxed.
#include "window/renderer_presenter.h"

#include <algorithm>
#include <cstring>

#include "frontend/letterbox.h"
#include "shell/graphics.h"

namespace korvanex {
namespace {

SdlTexture CreatePictureTexture(SDL_Renderer* renderer, int width, int height) {
  SdlTexture texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, width, height));
  // Every screen pixel stays a crisp block, whatever the window's size.
  if (texture) SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  return texture;
}

// An OpenGL renderer may be a rasteriser on the processor (no graphics card): far slower than
// drawing only what changed ourselves.
bool RasterisesOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(getString(GlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, software) != nullptr) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Presenter> RendererPresenter::Create(SdlWindow& window, Kind kind) {
  const Uint32 flags = kind == Kind::Accelerated
                           ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC
                           : SDL_RENDERER_SOFTWARE;
  SdlRenderer renderer(SDL_CreateRenderer(window.get(), -1, flags));
  if (!renderer) return nullptr;
  if (kind == Kind::Accelerated && RasterisesOnProcessor(renderer.get())) return nullptr;
  SdlTexture graphics = CreatePictureTexture(renderer.get(), ScreenWidth, ScreenHeight);
  SdlTexture text = CreatePictureTexture(renderer.get(), TextWidth, TextHeight);
  if (!graphics || !text) return nullptr;
  return std::unique_ptr<Presenter>(new RendererPresenter(std::move(window), std::move(renderer),
                                                          std::move(graphics), std::move(text)));
}

RendererPresenter::RendererPresenter(SdlWindow window, SdlRenderer renderer, SdlTexture graphics,
                                     SdlTexture text)
    : Presenter(std::move(window)),
      renderer_(std::move(renderer)),
      graphics_(std::move(graphics)),
      text_(std::move(text)) {}

void RendererPresenter::Upload(SDL_Texture* texture, std::span<const uint8_t> indices, int width,
                               int height) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  const int rows = std::min(height, static_cast<int>(indices.size() / width));
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* source = indices.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000U | StandardPalette[source[x] & 15];
  }
  SDL_UnlockTexture(texture);
  shown_ = texture;
}

void RendererPresenter::ShowGraphics(std::span<const uint8_t> indices) {
  Upload(graphics_.get(), indices, ScreenWidth, ScreenHeight);
  Repaint();
}

void RendererPresenter::ShowText(std::span<const uint8_t> indices) {
  Upload(text_.get(), indices, TextWidth, TextHeight);
  Repaint();
}

void RendererPresenter::Repaint() {
  SDL_Renderer* renderer = renderer_.get();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int width = 0;
  int height = 0;
  if (shown_ != nullptr && SDL_GetRendererOutputSize(renderer, &width, &height) == 0) {
    const PictureRect rect = LetterboxRect(width, height);
    if (rect.Width > 0 && rect.Height > 0) {
      const SDL_Rect target{rect.X, rect.Y, rect.Width, rect.Height};
      SDL_RenderCopy(renderer, shown_, nullptr, &target);
    }
  }
  SDL_RenderPresent(renderer);
}

}  // namespace korvanex
