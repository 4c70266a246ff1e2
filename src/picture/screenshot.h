// Screenshots: the screen as drawn, 640 x 480, saved as a PNG named by date and time.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "picture/png_writer.h"

namespace korvanex {

// The screen as drawn in the standard palette, 640 x 480: the graphics as they are, the text
// screen (640 x 400) stretched to the same 4:3 picture by whole rows.
RgbImage ScreenshotPicture();

// Where screenshots go: $XDG_PICTURES_DIR/korvanex, the pictures folder of the desktop's
// user-dirs.dirs, else ~/Pictures/korvanex; empty without a home folder.
std::filesystem::path ScreenshotFolder();
// The pictures folder named by a user-dirs.dirs text ("$HOME/Bilder"); nullopt when it names none.
std::optional<std::filesystem::path> PicturesFolderIn(std::string_view userDirs,
                                                      const std::filesystem::path& home);

// Saves the screen into the folder (made when missing) as korvanex-YYYY-MM-DD-HHMMSS.png, with
// -2, -3 ... when that name is taken; the file written, or nullopt when it could not be.
std::optional<std::filesystem::path> SaveScreenshot(const std::filesystem::path& folder,
                                                    const std::tm& localTime);
// Saves another picture of the same moment beside a screenshot, as its name with "-KIND" before
// ".png" (never over a file already there); the file written, or nullopt.
std::optional<std::filesystem::path> SaveBesideScreenshot(const std::filesystem::path& screenshot,
                                                          std::string_view kind,
                                                          const RgbImage& picture);

}  // namespace korvanex
