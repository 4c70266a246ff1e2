// Output files through a temporary sibling and a rename, so a reader never sees half a file.
#include "headless/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace korvanex {
namespace {

std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
  std::filesystem::path temporary = file;
  temporary.replace_filename(std::string(".").append(file.filename().string()) + ".partial-" +
                             std::to_string(::getpid()));
  return temporary;
}

std::string Named(const std::filesystem::path& file, std::string_view problem) {
  return "cannot write '" + file.string() + "': " + std::string(problem);
}

}  // namespace

std::optional<std::string> CheckOutputWritable(const std::filesystem::path& file) {
  if (file.empty() || !file.has_filename()) return Named(file, "not a file name");
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) return Named(file, "it is a directory");
  const std::filesystem::path temporary = TemporaryBeside(file);
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (descriptor < 0) return Named(file, std::strerror(errno));
  ::close(descriptor);
  std::filesystem::remove(temporary, error);
  // An existing file must also let us replace it.
  if (std::filesystem::exists(file, error) && ::access(file.c_str(), W_OK) != 0) {
    return Named(file, std::strerror(errno));
  }
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(
    const std::filesystem::path& file,
    const std::function<bool(const std::filesystem::path& temporary)>& writer) {
  const std::filesystem::path temporary = TemporaryBeside(file);
  std::error_code error;
  if (!writer(temporary)) {
    std::filesystem::remove(temporary, error);
    return Named(file, "writing failed");
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return Named(file, error.message());
  }
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::filesystem::path& file,
                                           std::string_view bytes) {
  return WriteOutputFile(file, [bytes](const std::filesystem::path& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
  });
}

}  // namespace korvanex
