// libFuzzer target: any bytes as the store file, looked into and checked as a start checks it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "program/program.h"
#include "store/checksum.h"
#include "store/store_file.h"
#include "store/stored_block.h"

namespace {

// One private folder for the whole run, removed at its end.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = "/tmp/korvanex-store-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(Folder(), error);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path store = Folder() / korvanex::StoreFileName;
  {
    std::ofstream out(store, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const korvanex::StoreFileView view = korvanex::ReadStoreFile(store);
  if (view.Block) {
    korvanex::StoredBlockChecksumMatches(view.Length, view.Head,
                                         korvanex::StoredBlock::FromBytes(*view.Block));
  }
  korvanex::ResetAllState();
  korvanex::SetStoreFilePath(store);
  korvanex::CheckStoredBlock(false);
  korvanex::SetStoreFilePath({});
  korvanex::ResetAllState();
  return 0;
}
