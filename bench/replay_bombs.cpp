// Writes the hostile replays the memory figure is taken with into a folder: bodies that unpack
// far beyond any session, a header that lies about the size, and the largest body still read.
// usage: replay_bombs FOLDER   (bench/replay_memory.sh runs it and measures each file)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/replay_record.h"

namespace {

std::vector<uint8_t> Repeated(std::vector<uint8_t> event, size_t count) {
  std::vector<uint8_t> events;
  events.reserve(event.size() * count);
  for (size_t i = 0; i < count; ++i) events.insert(events.end(), event.begin(), event.end());
  korvanex::ReplayBody constants;
  constants.StartTimeOfDayMicros = 43200000000;
  return korvanex::EncodeBody(constants, events);
}

void Write(const std::filesystem::path& file, const std::vector<uint8_t>& raw,
           const std::string& claimed = {}) {
  const std::vector<uint8_t> bytes = korvanex::ReplayFileBytes(korvanex::ReplayHeader{}, raw);
  std::string text(bytes.begin(), bytes.end());
  if (!claimed.empty()) {
    const size_t body = text.find("body: ");
    const size_t first = text.find(' ', body + 6);
    text.replace(first + 1, text.find(' ', first + 1) - first - 1, claimed);
  }
  std::ofstream(file, std::ios::binary) << text;
  std::printf("%s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: replay_bombs FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const uint8_t idle = static_cast<uint8_t>(korvanex::ReplayOp::Idle);
  const uint8_t now = static_cast<uint8_t>(korvanex::ReplayOp::Now);
  Write(folder / "polls-64Mi.kxr", Repeated({idle}, size_t{64} << 20));
  Write(folder / "readings-260M.kxr", Repeated({now, 0}, size_t{130} << 20));
  Write(folder / "lying-256MiB.kxr", Repeated({idle}, 4000), std::to_string(uint64_t{256} << 20));
  Write(folder / "lying-32MiB.kxr", Repeated({idle}, 4000),
        std::to_string((uint64_t{32} << 20) - 1));
  Write(folder / "largest-read.kxr", Repeated({idle}, (size_t{32} << 20) - 64));
  return 0;
}
