// A small X client for the window tests: finds the window, reads its colours, asks it to close.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Runs one command per process against the X server and answers through its output and exit
// status: 0 for success, 1 for failure or timeout, 2 for wrong usage. The find and first-banner
// commands search the window tree by title, while the others that act on a window take an id such
// as find prints. For the colour commands ReadColours counts the window's pixels by their place in
// this table, and LooksLikeBanner judges the counts. The waiting commands repeat their look until
// it succeeds or the time is up.
constexpr std::array<uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// unique_ptr skips its deleter for a null pointer, so a failed XOpenDisplay does not lead to
// XCloseDisplay.
struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// Frees the pixel data along with the image structure, whichever way ReadColours is left.
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// Good for differences only, as the starting point is arbitrary. A steady clock keeps the timeouts
// right when the system time is changed.
int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool HasName(Display* display, Window window, const std::string& name) {
  char* windowName = nullptr;
  if (XFetchName(display, window, &windowName) == 0 || windowName == nullptr) return false;
  // A name ending in '*' matches every title that begins with the rest.
  const std::string title(windowName);
  const bool match = !name.empty() && name.back() == '*'
                         ? title.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0
                         : name == title;
  XFree(windowName);
  return match;
}

// A viewable window with the given title, searched depth-first below `parent`; 0 when none.
Window FindWindow(Display* display, Window parent, const std::string& name) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window may vanish during the search. The failed query then counts as nothing found below it.
  if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    // A window with the right title that is not viewable is passed over, but the search still goes
    // down into its children.
    if (HasName(display, children[i], name) &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      found = children[i];
    } else {
      found = FindWindow(display, children[i], name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// Count[c] holds the pixels that equal Palette[c] exactly and Other holds the rest, so together
// they add up to Total, which is Width times Height.
struct Colours {
  std::array<long, 16> Count{};
  long Other = 0;
  long Total = 0;
  int Width = 0;
  int Height = 0;
};

// Returns false when the window cannot be read, and leaves colours as it was in that case.
bool ReadColours(Display* display, Window window, Colours& colours) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  // The window can shrink or vanish after its size was read. The server then reports an error and
  // the image is null, which main's error handler lets the program survive.
  std::unique_ptr<XImage, ImageDestroyer> image(
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap));
  if (!image) return false;
  colours = Colours{};
  colours.Width = attributes.width;
  colours.Height = attributes.height;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      // Keeps the low 24 bits, so alpha or padding above them cannot spoil the match. The
      // comparison relies on a visual that stores red, green and blue in that order from the top.
      const uint32_t rgb = static_cast<uint32_t>(XGetPixel(image.get(), x, y)) & 0xFFFFFF;
      bool known = false;
      for (size_t c = 0; c < Palette.size(); ++c) {
        if (Palette[c] == rgb) {
          ++colours.Count[c];
          known = true;
          break;
        }
      }
      if (!known) ++colours.Other;
      ++colours.Total;
    }
  }
  return true;
}

// The intro's banner: block letters in colours 11 to 15, each a fair share, on a black screen.
bool LooksLikeBanner(const Colours& colours) {
  // Black must cover at least half. The test for zero comes first because an empty count would
  // pass all the comparisons below.
  if (colours.Total == 0 || colours.Count[0] * 2 < colours.Total) return false;
  for (int c = 11; c <= 15; ++c) {
    // Each letter colour needs at least one pixel in 500. In a 640 x 400 window, 256000 pixels,
    // 512 are enough and 511 are not.
    if (colours.Count[c] * 500 < colours.Total) return false;
  }
  return true;
}

long BannerPixels(const Colours& colours) {
  long sum = 0;
  for (int c = 11; c <= 15; ++c) sum += colours.Count[c];
  return sum;
}

void PrintColours(const Colours& colours) {
  std::printf("size %dx%d banner %ld black %ld other %ld", colours.Width, colours.Height,
              BannerPixels(colours), colours.Count[0], colours.Other);
  // Starts at 1 because colour 0 has already been printed as black.
  for (size_t c = 1; c < colours.Count.size(); ++c) std::printf(" c%zu=%ld", c, colours.Count[c]);
  std::printf(" looks_like_banner %d\n", LooksLikeBanner(colours) ? 1 : 0);
}

// Sends the WM_DELETE_WINDOW request that a window manager would send. The result tells that the
// event went out, not that the window closed.
bool SendClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  return sent != 0;
}

int Usage() {
  std::fputs(
      "usage: x_probe ping\n"
      "       x_probe find NAME TIMEOUT_MS          prints the window id (NAME* for a prefix)\n"
      "       x_probe colours WINDOW                 prints the colour counts\n"
      "       x_probe wait-banner WINDOW TIMEOUT_MS  waits for the intro's banner\n"
      "       x_probe wait-no-banner WINDOW TIMEOUT_MS  waits until it has gone\n"
      "       x_probe first-banner NAME TIMEOUT_MS   prints the wall-clock ns it first shows\n"
      "       x_probe close WINDOW                   asks the window to close\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    std::fputs("x_probe: cannot open display\n", stderr);
    return 1;
  }
  // Xlib's default handler would end the process on a protocol error. With this one the failing
  // calls return their failure values and the loops can go on.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows may vanish meanwhile
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  // Being able to open the display is the whole test, so this comes before the check for further
  // arguments.
  if (command == "ping") return 0;
  if (argc < 3) return Usage();
  // A timeout left out counts as 0. The loops look before they check the time, so there is still
  // at least one attempt.
  const int64_t timeout = argc > 3 ? std::atoll(argv[3]) : 0;
  const int64_t start = NowMillis();

  if (command == "find" || command == "first-banner") {
    for (;;) {
      const Window window = FindWindow(d, root, argv[2]);
      Colours colours;
      if (window != 0 && command == "find") {
        std::printf("%lu\n", window);
        return 0;
      }
      if (window != 0 && ReadColours(d, window, colours) && LooksLikeBanner(colours)) {
        // Uses the wall clock, unlike the timeout, so that the printed time can be compared with
        // times taken in other processes.
        const auto wall = std::chrono::system_clock::now().time_since_epoch();
        std::printf("%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()));
        return 0;
      }
      if (NowMillis() - start > timeout) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Base 0 accepts the decimal id that find prints as well as a hexadecimal one with 0x.
  const Window window = std::strtoul(argv[2], nullptr, 0);
  if (command == "colours") {
    Colours colours;
    if (!ReadColours(d, window, colours)) return 1;
    PrintColours(colours);
    return 0;
  }
  if (command == "wait-banner" || command == "wait-no-banner") {
    const bool wanted = command == "wait-banner";
    for (;;) {
      Colours colours;
      const bool read = ReadColours(d, window, colours);
      if (!read && !wanted) return 0;  // the window has gone
      if (read && LooksLikeBanner(colours) == wanted) {
        PrintColours(colours);
        return 0;
      }
      if (NowMillis() - start > timeout) {
        // Prints the last counts on a timeout too, so a failed wait shows what was on the screen.
        if (read) PrintColours(colours);
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (command == "close") return SendClose(d, window) ? 0 : 1;
  return Usage();
}
