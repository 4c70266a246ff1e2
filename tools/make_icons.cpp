// make_icons: writes the game's icon into a hicolor icon theme folder (PNGs of every size and
// the scalable SVG) on a transparent background, as the installation puts them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "picture/app_icon.h"
#include "picture/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_icons FOLDER  (writes FOLDER/hicolor/...)\n", stderr);
    return 2;
  }
  const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
  std::error_code error;
  for (const int size : korvanex::AppIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = theme / name / "apps";
    std::filesystem::create_directories(folder, error);
    if (!korvanex::WritePng(folder / "korvanex.png", korvanex::DrawAppIcon(size),
                            korvanex::AppIconBackground())) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", (folder / "korvanex.png").c_str());
      return 1;
    }
  }
  const std::filesystem::path scalable = theme / "scalable" / "apps";
  std::filesystem::create_directories(scalable, error);
  std::ofstream svg(scalable / "korvanex.svg", std::ios::binary | std::ios::trunc);
  svg << korvanex::AppIconSvg();
  if (!svg.flush()) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", (scalable / "korvanex.svg").c_str());
    return 1;
  }
  return 0;
}
