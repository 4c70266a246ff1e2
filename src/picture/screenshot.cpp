// Taking the screen as a 4:3 picture and finding a name and a folder for it.
#include "picture/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "inspection/captures.h"
#include "pc/graphics.h"
#include "pc/user_folders.h"

namespace korvanex {

namespace {

// Takes the screen as a 480-row picture, works out the folder for it and stores it as a PNG under
// a free name. The PNG is encoded in memory before its file is created, so a failed encoding
// leaves no file. Both save functions write through WriteNewFile, whose result keeps a taken name
// apart from other failures: SaveScreenshot then tries the next number, while SaveBesideScreenshot
// gives up.
enum class NewFile { Written, Taken, Failed };

// Writes the bytes as a new file: never over one already there, nor through a link someone put in
// its place; a file written in part is removed again.
NewFile WriteNewFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  // O_CREAT with O_EXCL checks and creates in one step, so no other program can take the name in
  // between.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? NewFile::Taken : NewFile::Failed;
  size_t written = 0;
  while (written < bytes.size()) {
    // One write may take only part of the bytes, so the loop continues from what was accepted.
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<size_t>(count);
  }
  const bool complete = written == bytes.size();
  // close comes first in the test because || would skip it after an incomplete write and leak the
  // descriptor.
  if (::close(fd) != 0 || !complete) {
    std::error_code error;
    std::filesystem::remove(file, error);
    return NewFile::Failed;
  }
  return NewFile::Written;
}

}  // namespace

RgbImage ScreenshotPicture() {
  RgbImage picture = ScreenPicture();
  if (picture.Height == ScreenHeight) return picture;
  // The text screen: each of the 480 rows shows the row of the 400 at the same height.
  RgbImage stretched{picture.Width, ScreenHeight, {}};
  stretched.Pixels.reserve(static_cast<size_t>(picture.Width) * ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) {
    // With 400 rows, y = 0 and 1 both give row 0, y = 2 gives 1, y = 6 gives 5 and y = 479 gives
    // 399: one row in five is shown twice.
    const int from = y * picture.Height / ScreenHeight;
    const auto row = picture.Pixels.begin() + static_cast<std::ptrdiff_t>(from) * picture.Width;
    stretched.Pixels.insert(stretched.Pixels.end(), row, row + picture.Width);
  }
  return stretched;
}

std::optional<std::filesystem::path> PicturesFolderIn(std::string_view userDirs,
                                                      const std::filesystem::path& home) {
  std::optional<std::filesystem::path> folder;
  std::istringstream lines{std::string(userDirs)};
  std::string line;
  constexpr std::string_view Prefix = "XDG_PICTURES_DIR=\"";
  while (std::getline(lines, line)) {
    // The prefix itself ends in a quote, so the length test demands a second, closing one; without
    // it the length computed below would wrap around.
    if (line.rfind(Prefix, 0) != 0 || line.size() < Prefix.size() + 1 || line.back() != '"') {
      continue;
    }
    std::string value = line.substr(Prefix.size(), line.size() - Prefix.size() - 1);
    if (value.rfind("$HOME/", 0) == 0) {
      if (home.empty()) continue;
      // Dropping all six characters of "$HOME/" leaves a relative path; with a leading slash it
      // would replace home instead of extending it. A later valid line overrides this one.
      folder = home / value.substr(6);
    } else if (!value.empty() && value[0] == '/') {
      folder = value;
    }
  }
  return folder;
}

std::filesystem::path ScreenshotFolder() {
  if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && pictures[0] == '/') {
    return std::filesystem::path(pictures) / "korvanex";
  }
  const std::filesystem::path home = HomeFolder();
  const std::filesystem::path userDirs =
      BaseFolder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
  if (std::ifstream in{userDirs}) {
    std::ostringstream text;
    text << in.rdbuf();
    if (const auto folder = PicturesFolderIn(text.str(), home)) return *folder / "korvanex";
  }
  if (home.empty()) return {};
  return home / "Pictures" / "korvanex";
}

std::optional<std::filesystem::path> SaveScreenshot(const std::filesystem::path& folder,
                                                    const std::tm& localTime) {
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  // The error is not looked at here: if the folder is missing afterwards, WriteNewFile fails to
  // open the file.
  std::filesystem::create_directories(folder, error);
  char stamp[80];
  // tm counts years from 1900 and months from 0, so 124 and 2 are written as 2024-03.
  std::snprintf(stamp, sizeof stamp, "korvanex-%04d-%02d-%02d-%02d%02d%02d",
                localTime.tm_year + 1900, localTime.tm_mon + 1, localTime.tm_mday,
                localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
  std::vector<uint8_t> png;
  if (!EncodePng(ScreenshotPicture(), png)) return std::nullopt;
  // The first try has no number, then come -2 to -999; when all are taken nothing is saved.
  for (int n = 1; n < 1000; ++n) {
    std::string name = stamp;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    name += ".png";
    const std::filesystem::path file = folder / name;
    const NewFile written = WriteNewFile(file, png);
    if (written == NewFile::Taken) continue;
    if (written == NewFile::Failed) return std::nullopt;
    return file;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> SaveBesideScreenshot(const std::filesystem::path& screenshot,
                                                          std::string_view kind,
                                                          const RgbImage& picture) {
  std::vector<uint8_t> png;
  if (!EncodePng(picture, png)) return std::nullopt;
  std::filesystem::path file = screenshot;
  // The stem keeps a number already added: a name ending in "-140709-2.png" with kind "map"
  // becomes "-140709-2-map.png".
  file.replace_filename(screenshot.stem().string() + "-" + std::string(kind) + ".png");
  if (WriteNewFile(file, png) != NewFile::Written) return std::nullopt;
  return file;
}

}  // namespace korvanex
