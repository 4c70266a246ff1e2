// Presenting into the window's own pixels: the scaler draws the changes, SDL sends just those.
#include "window/surface_presenter.h"

#include <algorithm>

#include "pc/graphics.h"

namespace korvanex {
namespace {

// The window's pixels, when they are 32 bits each (the usual desktop format).
SDL_Surface* WindowPixels(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // Show writes whole uint32_t values and divides the pitch by 4, so other pixel sizes are
  // refused. SDL owns the surface together with the window, so it must not be freed here.
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return nullptr;
  return surface;
}

}  // namespace

std::unique_ptr<Presenter> SurfacePresenter::Create(SdlWindow& window,
                                                    const PresentOptions& options) {
  // Checked before the window is moved, so a refusal leaves it with the caller.
  if (WindowPixels(window.get()) == nullptr) return nullptr;
  std::unique_ptr<SurfacePresenter> presenter(new SurfacePresenter(std::move(window)));
  presenter->scaler_.SetScaling(options.Scaling);
  presenter->scaler_.SetFrame(options.Frame);
  presenter->Repaint();
  return presenter;
}

void SurfacePresenter::ShowGraphics(std::span<const uint8_t> indices) {
  if (Vector()) {
    ShowingVector(true);
    // The empty picture is a placeholder: Show takes its pixels from the vector picture.
    Show({}, 0, 0);
    return;
  }
  Show(indices, ScreenWidth, ScreenHeight);
}

void SurfacePresenter::ShowText(std::span<const uint8_t> indices) {
  // The window still holds the vector picture, so the scaler can't draw just its own changes over
  // it. This has to be asked before the next line switches the vector picture off.
  if (ShownVector()) scaler_.Invalidate();
  ShowingVector(false);
  Show(indices, TextWidth, TextHeight);
}

void SurfacePresenter::Repaint() {
  // The window's pixels may be new or lost, so what was drawn before no longer counts and
  // everything is drawn again.
  scaler_.Invalidate();
  if (VectorWindowPicture* vector = ShownVector()) {
    vector->Invalidate();
    Show({}, 0, 0);
    return;
  }
  Show(scaler_.Picture(), scaler_.PictureWidth(), scaler_.PictureHeight());
}

void SurfacePresenter::Show(std::span<const uint8_t> indices, int width, int height) {
  // After a resize SDL hands out new pixels of the new size.
  SDL_Surface* surface = WindowPixels(Window());
  if (surface == nullptr) return;
  std::array<uint32_t, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    const uint32_t rgb = StandardPalette[i];
    // Colours are mapped to the surface's own channel order once, so the scaler and the vector
    // picture can store finished pixels.
    palette[i] = SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  scaler_.SetPalette(palette);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // SDL gives the pitch in bytes and the target counts pixels: 4000 bytes are 1000 pixels. It can
  // exceed the width, so rows are stepped by pitch.
  const PictureScaler::Target target{static_cast<uint32_t*>(surface->pixels), surface->w,
                                     surface->h, surface->pitch / 4};
  std::vector<PictureRect> changed;
  if (VectorWindowPicture* vector = ShownVector()) {
    vector->SetPalette(palette);
    PictureScaler::Changes changes = vector->Update(target.Width, target.Height);
    auto at = [&](int x, int y) {
      return target.Pixels + static_cast<size_t>(y) * target.Pitch + x;
    };
    for (const PictureRect& rect : changes.Rects) {
      // Drawn straight into the window's pixels, so the rectangle's window coordinates are used
      // unshifted.
      vector->DrawRect(rect, at(rect.X, rect.Y), target.Pitch);
    }
    changed = std::move(changes.Rects);
    if (changes.Whole) {
      // After a whole redraw the area around the picture is stale too. It is filled here, and the
      // list of changes becomes the full window.
      for (const PictureScaler::Fill& fill : vector->Surroundings()) {
        for (int y = fill.Rect.Y; y < fill.Rect.Y + fill.Rect.Height; ++y) {
          std::fill_n(at(fill.Rect.X, y), fill.Rect.Width, palette[fill.Colour]);
        }
      }
      changed = {{0, 0, target.Width, target.Height}};
    }
  } else if (width > 0) {
    changed = scaler_.Draw(indices, width, height, target);
  } else {
    // Nothing drawn yet: a black window.
    SDL_FillRect(surface, nullptr, palette[0]);
    changed.push_back({0, 0, surface->w, surface->h});
  }
  // Unlocked before the update below, as SDL wants no locked surface when it sends the pixels.
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (changed.empty()) return;
  std::vector<SDL_Rect> rects;
  rects.reserve(changed.size());
  for (const PictureRect& rect : changed)
    rects.push_back({rect.X, rect.Y, rect.Width, rect.Height});
  SDL_UpdateWindowSurfaceRects(Window(), rects.data(), static_cast<int>(rects.size()));
}

}  // namespace korvanex
