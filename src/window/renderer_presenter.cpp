// Presenting through SDL's renderer: uploading pictures into textures and drawing them letterboxed.
#include "window/renderer_presenter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/graphics.h"
#include "picture/letterbox.h"
#include "picture/picture_scaler.h"

namespace korvanex {
namespace {

// Streaming access lets Upload lock the texture and write rows into it. A null result is passed
// on, and Create gives up on this renderer when it sees one.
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
  // Each question that gets no answer returns false, so Create keeps the renderer unless its name
  // shows that it draws on the processor.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  // Comparing six characters also accepts SDL's OpenGL ES drivers, whose names begin the same way.
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;
  // Looked up at run time through SDL, so this code needs no OpenGL header or direct link. The
  // answer is for the current context, so it is asked right after Create has made the renderer.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(getString(GlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, software) != nullptr) return true;
  }
  return false;
}

// The smallest whole multiple of `source` that reaches `size`.
int MultipleReaching(int size, int source) {
  // Rounds the division up: size 1000 with source 640 gives 1639 / 640 = 2, and exactly 1280 gives
  // 1919 / 640 = 2. The lower bound of 1 keeps a texture from getting a zero side.
  return std::max(1, (size + source - 1) / source);
}

}  // namespace

// The window is moved from only in the last statement, so on each earlier return the caller still
// owns it and can try another presenter. The renderer and textures made so far are released by
// their handles, textures first because they are declared later.
std::unique_ptr<Presenter> RendererPresenter::Create(SdlWindow& window, Kind kind,
                                                     const PresentOptions& options) {
  const Uint32 flags = kind == Kind::Accelerated
                           ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC
                           : SDL_RENDERER_SOFTWARE;
  SdlRenderer renderer(SDL_CreateRenderer(window.get(), -1, flags));
  if (!renderer) return nullptr;
  if (kind == Kind::Accelerated && RasterisesOnProcessor(renderer.get())) return nullptr;
  Picture graphics{CreatePictureTexture(renderer.get(), ScreenWidth, ScreenHeight),
                   ScreenWidth,
                   ScreenHeight,
                   {}};
  Picture text{
      CreatePictureTexture(renderer.get(), TextWidth, TextHeight), TextWidth, TextHeight, {}};
  if (!graphics.Texture || !text.Texture) return nullptr;
  return std::unique_ptr<Presenter>(new RendererPresenter(
      std::move(window), std::move(renderer), std::move(graphics), std::move(text), options));
}

// Members are destroyed in reverse order of declaration and the base class last, so the textures
// go before renderer_, and renderer_ before the window. Keep renderer_ declared ahead of the
// textures, since destroying a renderer also frees its textures.
RendererPresenter::RendererPresenter(SdlWindow window, SdlRenderer renderer, Picture graphics,
                                     Picture text, const PresentOptions& options)
    : Presenter(std::move(window)),
      renderer_(std::move(renderer)),
      graphics_(std::move(graphics)),
      text_(std::move(text)),
      options_(options) {}

void RendererPresenter::Upload(Picture& picture, std::span<const uint8_t> indices) {
  const int width = picture.Width;
  // A short span counts by its complete rows, so the loops below never read past its end. An empty
  // one gives 0 rows, hence last = -1 and the early return.
  const int rows = std::min(picture.Height, static_cast<int>(indices.size() / width));
  // Only the rows from the first to the last that changed go to the card.
  int first = 0;
  int last = rows - 1;
  // On the first call Shown is empty, the sizes differ and all rows go. Later, changes in rows 100
  // and 250 alone give first = 100 and last = 250, so 151 rows are sent, the unchanged ones
  // between them included.
  if (picture.Shown.size() == indices.size()) {
    auto same = [&](int y) {
      const size_t at = static_cast<size_t>(y) * width;
      return std::memcmp(&picture.Shown[at], &indices[at], static_cast<size_t>(width)) == 0;
    };
    while (first < rows && same(first)) ++first;
    while (last >= first && same(last)) --last;
  }
  // Set before the early return: going back to a picture whose content did not change must still
  // make Repaint draw that one.
  shown_ = &picture;
  if (first > last) return;
  picture.Shown.assign(indices.begin(), indices.end());
  const SDL_Rect area{0, first, width, last - first + 1};
  void* pixels = nullptr;
  int pitch = 0;
  // A locked streaming texture is for writing only and its old pixels can't be relied on, so the
  // loop fills the whole locked area. The pointer starts at row `first` of the texture, hence y -
  // first, and pitch counts bytes, not pixels.
  if (SDL_LockTexture(picture.Texture.get(), &area, &pixels, &pitch) != 0) return;
  for (int y = first; y <= last; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + (y - first) * pitch);
    const uint8_t* source = indices.data() + static_cast<size_t>(y) * width;
    // Only the low four bits choose a colour, which keeps the index inside the 16 palette entries.
    // The top byte makes the pixel opaque.
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000U | StandardPalette[source[x] & 15];
  }
  SDL_UnlockTexture(picture.Texture.get());
}

// With a vector picture the indices go unused: Repaint fetches its pixels through UploadVector.
void RendererPresenter::ShowGraphics(std::span<const uint8_t> indices) {
  if (Vector()) {
    ShowingVector(true);
  } else {
    Upload(graphics_, indices);
  }
  Repaint();
}

void RendererPresenter::ShowText(std::span<const uint8_t> indices) {
  // Must come before Repaint, which prefers the vector picture for as long as ShownVector()
  // returns one.
  ShowingVector(false);
  Upload(text_, indices);
  Repaint();
}

bool RendererPresenter::UploadVector(VectorWindowPicture& vector, int outputWidth,
                                     int outputHeight) {
  std::array<uint32_t, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = 0xFF000000U | StandardPalette[i];
  vector.SetPalette(palette);
  PictureScaler::Changes changes = vector.Update(outputWidth, outputHeight);
  const PictureRect place = vector.Place();
  // Only a change of size needs a new texture. A place that merely moved keeps its texture, and
  // Repaint draws it at the new vectorPlace_.
  if (!vectorTexture_ || place.Width != vectorPlace_.Width || place.Height != vectorPlace_.Height) {
    // Shown pixel for pixel: no scaling by the card.
    vectorTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, place.Width, place.Height));
    if (!vectorTexture_) return false;
    SDL_SetTextureScaleMode(vectorTexture_.get(), SDL_ScaleModeNearest);
    // A new texture has no content, so the partial changes from Update are replaced by one
    // rectangle covering the whole place.
    changes.Whole = true;
    changes.Rects = {place};
  }
  vectorPlace_ = place;
  for (const PictureRect& rect : changes.Rects) {
    // The band is packed without gaps, so its row length is the rectangle's width, both for
    // DrawRect and for the pitch given to SDL.
    vectorBand_.resize(static_cast<size_t>(rect.Width) * rect.Height);
    vector.DrawRect(rect, vectorBand_.data(), rect.Width);
    // Rectangles are in window coordinates while the texture starts at the place's corner: with
    // place.X = 100, a rectangle at X = 140 lands at column 40.
    const SDL_Rect area{rect.X - place.X, rect.Y - place.Y, rect.Width, rect.Height};
    SDL_UpdateTexture(vectorTexture_.get(), &area, vectorBand_.data(),
                      rect.Width * static_cast<int>(sizeof(uint32_t)));
  }
  return true;
}

SDL_Texture* RendererPresenter::Enlarged(const Picture& picture, int placeWidth, int placeHeight) {
  if (placeWidth % picture.Width == 0 && placeHeight % picture.Height == 0) return nullptr;
  // Each axis gets its own multiple. Text of 640 x 400 in a 1280 x 960 place is enlarged to 1280 x
  // 1200, twice across and three times down, and then shrunk to 960 rows.
  const int width = picture.Width * MultipleReaching(placeWidth, picture.Width);
  const int height = picture.Height * MultipleReaching(placeHeight, picture.Height);
  if (!enlarged_ || width != enlargedWidth_ || height != enlargedHeight_) {
    enlarged_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_TARGET, width, height));
    if (!enlarged_) return nullptr;
    SDL_SetTextureScaleMode(enlarged_.get(), SDL_ScaleModeLinear);
    enlargedWidth_ = width;
    enlargedHeight_ = height;
  }
  SDL_Renderer* renderer = renderer_.get();
  // Drawing is redirected into the texture and must be set back to the window before returning, or
  // the rest of Repaint would miss the window. The copy uses the picture's nearest scaling, so its
  // blocks stay hard-edged until the linear shrink.
  if (SDL_SetRenderTarget(renderer, enlarged_.get()) != 0) return nullptr;
  SDL_RenderCopy(renderer, picture.Texture.get(), nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  return enlarged_.get();
}

void RendererPresenter::DrawFrame(int outputWidth, int outputHeight, const SDL_Rect& place) {
  if (!options_.Frame) return;
  SDL_Renderer* renderer = renderer_.get();
  const uint32_t grey = StandardPalette[PictureScaler::FrameColour];
  SDL_SetRenderDrawColor(renderer, (grey >> 16) & 0xFF, (grey >> 8) & 0xFF, grey & 0xFF, 255);
  const bool left = place.x > 0;
  const bool right = place.x + place.w < outputWidth;
  const bool above = place.y > 0;
  const bool below = place.y + place.h < outputHeight;
  // The horizontal lines reach one pixel further on a side that has a bar, which closes the
  // corners. A place with x = 100 and w = 800 in a 1000 wide output gives 99 to 900. The vertical
  // lines cover just the place's own rows.
  const int frameLeft = left ? place.x - 1 : place.x;
  const int frameRight = right ? place.x + place.w : place.x + place.w - 1;
  if (above) SDL_RenderDrawLine(renderer, frameLeft, place.y - 1, frameRight, place.y - 1);
  if (below)
    SDL_RenderDrawLine(renderer, frameLeft, place.y + place.h, frameRight, place.y + place.h);
  if (left) SDL_RenderDrawLine(renderer, place.x - 1, place.y, place.x - 1, place.y + place.h - 1);
  if (right) {
    SDL_RenderDrawLine(renderer, place.x + place.w, place.y, place.x + place.w,
                       place.y + place.h - 1);
  }
}

// Redraws the whole output each time, because SDL does not promise the back buffer's content after
// a present. If the vector picture can't be uploaded, the last uploaded picture is drawn instead;
// with neither, the window is black.
void RendererPresenter::Repaint() {
  SDL_Renderer* renderer = renderer_.get();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int width = 0;
  int height = 0;
  VectorWindowPicture* vector = ShownVector();
  if (vector != nullptr && SDL_GetRendererOutputSize(renderer, &width, &height) == 0 &&
      UploadVector(*vector, width, height)) {
    const SDL_Rect target{vectorPlace_.X, vectorPlace_.Y, vectorPlace_.Width, vectorPlace_.Height};
    SDL_RenderCopy(renderer, vectorTexture_.get(), nullptr, &target);
    DrawFrame(width, height, target);
  } else if (shown_ != nullptr && SDL_GetRendererOutputSize(renderer, &width, &height) == 0) {
    const PictureRect rect = PicturePlace(options_.Scaling, width, height);
    if (rect.Width > 0 && rect.Height > 0) {
      const SDL_Rect target{rect.X, rect.Y, rect.Width, rect.Height};
      SDL_Texture* texture = shown_->Texture.get();
      // Sharp, and integer for the text screen's rows: enlarged, then shrunk linearly.
      if (options_.Scaling != Scaling::Nearest) {
        // A null result means an exact multiple or no usable target texture; the picture's own
        // texture is then scaled directly.
        if (SDL_Texture* enlarged = Enlarged(*shown_, rect.Width, rect.Height)) texture = enlarged;
      }
      SDL_RenderCopy(renderer, texture, nullptr, &target);
      DrawFrame(width, height, target);
    }
  }
  SDL_RenderPresent(renderer);
}

}  // namespace korvanex
