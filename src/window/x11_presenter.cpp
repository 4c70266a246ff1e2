// Presenting on an X display: changed rectangles scaled into memory shared with the display (or
// sent as images where there is none) and the bars filled by the display.
#include "window/x11_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>

#include "pc/graphics.h"

// Last: Xlib's macros (None, Bool, Status...) reach only what follows.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace korvanex {
namespace {

// The pixels drawn in one go into the memory shared with the display (4 MB); more waits until the
// display has taken what is there.
constexpr size_t SharedBytes = 4 * 1024 * 1024;

// Set by the error handler while the display attaches the shared memory.
bool attachRefused = false;
int NoteRefusal(::Display* /*display*/, XErrorEvent* /*error*/) {
  attachRefused = true;
  return 0;
}

}  // namespace

// The X connection SDL opened, the window on it, and what drawing there takes.
struct X11Presenter::XObjects {
  ::Display* Connection = nullptr;
  ::Window Target = 0;
  GC Context = nullptr;
  // Describes the pixels sent (32 bits each, 0xRRGGBB); its data is always the caller's.
  XImage* Image = nullptr;
  // Memory the display reads the pixels from, when it shares memory with this program: Used bytes
  // of it hold pixels the display may not have taken yet.
  XShmSegmentInfo Shared{};
  bool SharedAttached = false;
  XImage* SharedImage = nullptr;
  size_t Used = 0;

  ~XObjects() {
    for (XImage* image : {Image, SharedImage}) {
      if (image == nullptr) continue;
      image->data = nullptr;
      XDestroyImage(image);
    }
    if (SharedAttached) {
      XShmDetach(Connection, &Shared);
      XSync(Connection, False);
    }
    if (Shared.shmaddr != nullptr) shmdt(Shared.shmaddr);
    if (Context != nullptr) XFreeGC(Connection, Context);
  }

  // Shares memory with the display when it is on this machine and has the extension for it.
  void ShareMemory(Visual* visual) {
    if (XShmQueryExtension(Connection) == 0) return;
    Shared.shmid = shmget(IPC_PRIVATE, SharedBytes, IPC_CREAT | 0600);
    if (Shared.shmid < 0) return;
    void* address = shmat(Shared.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(Shared.shmid, IPC_RMID, nullptr);
      return;
    }
    Shared.shmaddr = static_cast<char*>(address);
    Shared.readOnly = True;
    // A display elsewhere refuses: its error is caught here, not reported as the program's.
    attachRefused = false;
    const auto previous = XSetErrorHandler(NoteRefusal);
    const bool attached = XShmAttach(Connection, &Shared) != 0;
    XSync(Connection, False);
    XSetErrorHandler(previous);
    // Both sides hold it now (or never will): it goes when both let go.
    shmctl(Shared.shmid, IPC_RMID, nullptr);
    SharedAttached = attached && !attachRefused;
    if (!SharedAttached) return;
    SharedImage = XShmCreateImage(Connection, visual, 24, ZPixmap, nullptr, &Shared, 1, 1);
    if (SharedImage != nullptr && SharedImage->bits_per_pixel != 32) {
      XDestroyImage(SharedImage);
      SharedImage = nullptr;
    }
  }
};

std::unique_ptr<Presenter> X11Presenter::Create(SdlWindow& window, const PresentOptions& options) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window.get(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto display = std::make_unique<XObjects>();
  display->Connection = info.info.x11.display;
  display->Target = info.info.x11.window;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display->Connection, display->Target, &attributes) == 0) return nullptr;
  const Visual* visual = attributes.visual;
  // The palette's 0xRRGGBB values are the display's pixels as they are (as SDL's own window
  // pixels take them, also in a direct-colour visual such as Xvfb's).
  const bool colourClass =
      visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor);
  if (!colourClass || attributes.depth != 24 || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    return nullptr;
  }
  display->Image =
      XCreateImage(display->Connection, attributes.visual, 24, ZPixmap, 0, nullptr, 1, 1, 32, 4);
  if (display->Image == nullptr || display->Image->bits_per_pixel != 32) return nullptr;
  display->Context = XCreateGC(display->Connection, display->Target, 0, nullptr);
  if (display->Context == nullptr) return nullptr;
  display->ShareMemory(attributes.visual);
  std::unique_ptr<X11Presenter> presenter(new X11Presenter(std::move(window), std::move(display)));
  std::array<uint32_t, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = StandardPalette[i] & 0xFFFFFF;
  presenter->scaler_.SetPalette(palette);
  presenter->scaler_.SetScaling(options.Scaling);
  presenter->scaler_.SetFrame(options.Frame);
  return presenter;
}

X11Presenter::X11Presenter(SdlWindow window, std::unique_ptr<XObjects> display)
    : Presenter(std::move(window)), display_(std::move(display)) {}

X11Presenter::~X11Presenter() = default;

void X11Presenter::ShowGraphics(std::span<const uint8_t> indices) {
  if (Vector()) {
    ShowingVector(true);
    Show({}, 0, 0);
    return;
  }
  Show(indices, ScreenWidth, ScreenHeight);
}

void X11Presenter::ShowText(std::span<const uint8_t> indices) {
  if (ShownVector()) scaler_.Invalidate();
  ShowingVector(false);
  Show(indices, TextWidth, TextHeight);
}

void X11Presenter::Repaint() {
  scaler_.Invalidate();
  if (VectorWindowPicture* vector = ShownVector()) {
    vector->Invalidate();
    Show({}, 0, 0);
    return;
  }
  Show(scaler_.Picture(), scaler_.PictureWidth(), scaler_.PictureHeight());
}

void X11Presenter::Show(std::span<const uint8_t> indices, int width, int height) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(Window(), &windowWidth, &windowHeight);
  ::Display* connection = display_->Connection;
  GC context = display_->Context;
  auto fill = [&](const PictureRect& rect, int colour) {
    XSetForeground(connection, context, StandardPalette[colour] & 0xFFFFFF);
    XFillRectangle(connection, display_->Target, context, rect.X, rect.Y,
                   static_cast<unsigned>(rect.Width), static_cast<unsigned>(rect.Height));
  };
  if (VectorWindowPicture* vector = ShownVector()) {
    const PictureScaler::Changes changes = vector->Update(windowWidth, windowHeight);
    if (changes.Whole) {
      for (const PictureScaler::Fill& around : vector->Surroundings()) {
        fill(around.Rect, around.Colour);
      }
    }
    for (const PictureRect& rect : changes.Rects) Send(rect);
  } else if (width <= 0) {
    // Nothing drawn yet: a black window.
    fill({0, 0, windowWidth, windowHeight}, 0);
  } else {
    const PictureScaler::Changes changes =
        scaler_.Update(indices, width, height, windowWidth, windowHeight);
    if (changes.Whole) {
      for (const PictureScaler::Fill& around : scaler_.Surroundings()) {
        fill(around.Rect, around.Colour);
      }
    }
    for (const PictureRect& rect : changes.Rects) Send(rect);
  }
  if (display_->Used > 0) {
    // The display has taken the shared pixels when it answers: they may be drawn over again.
    XSync(connection, False);
    display_->Used = 0;
  } else {
    XFlush(connection);
  }
}

void X11Presenter::Send(const PictureRect& rect) {
  XObjects& x = *display_;
  const bool shared = x.SharedImage != nullptr;
  XImage& image = shared ? *x.SharedImage : *x.Image;
  const auto rowBytes = static_cast<size_t>(rect.Width) * sizeof(uint32_t);
  for (int y = rect.Y; y < rect.Y + rect.Height;) {
    int rows = rect.Y + rect.Height - y;
    uint32_t* pixels = nullptr;
    if (shared) {
      if (SharedBytes - x.Used < rowBytes) {
        XSync(x.Connection, False);
        x.Used = 0;
      }
      rows = std::min(rows, static_cast<int>((SharedBytes - x.Used) / rowBytes));
      pixels = reinterpret_cast<uint32_t*>(x.Shared.shmaddr + x.Used);
      x.Used += rowBytes * static_cast<size_t>(rows);
    } else {
      rows = std::min(rows, std::max(1, BandPixels / rect.Width));
      band_.resize(static_cast<size_t>(rect.Width) * rows);
      pixels = band_.data();
    }
    if (const VectorWindowPicture* vector = ShownVector()) {
      vector->DrawRect({rect.X, y, rect.Width, rows}, pixels, rect.Width);
    } else {
      scaler_.DrawRect({rect.X, y, rect.Width, rows}, pixels, rect.Width);
    }
    image.width = rect.Width;
    image.height = rows;
    image.bytes_per_line = static_cast<int>(rowBytes);
    image.data = reinterpret_cast<char*>(pixels);
    const auto width = static_cast<unsigned>(rect.Width);
    const auto height = static_cast<unsigned>(rows);
    if (shared) {
      XShmPutImage(x.Connection, x.Target, x.Context, &image, 0, 0, rect.X, y, width, height,
                   False);
    } else {
      // The pixels are taken into the request at once: the band may be drawn into again.
      XPutImage(x.Connection, x.Target, x.Context, &image, 0, 0, rect.X, y, width, height);
    }
    y += rows;
  }
  image.data = nullptr;
}

}  // namespace korvanex
