// Materialising a recorded store file in a private temporary folder.
#include "replay/playback_store.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "store/store_file.h"
#include "store/stored_block.h"

namespace korvanex {

PlaybackStore::PlaybackStore(const StoreSnapshot& snapshot) : previous_(StoreFilePath()) {
  if (snapshot.What == StoreSnapshot::Kind::NoStore) {
    SetStoreFilePath({});
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      (tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp")) + "/korvanex-replay-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw ReplayError("cannot make a scratch folder for the recorded store file in " +
                      pattern.substr(0, pattern.rfind('/')));
  }
  folder_ = pattern;
  const std::filesystem::path file = folder_ / StoreFileName;
  std::error_code error;
  switch (snapshot.What) {
    case StoreSnapshot::Kind::Unreadable:
      std::filesystem::create_directory(file, error);
      break;
    case StoreSnapshot::Kind::Contents: {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(snapshot.Bytes.data()),
                static_cast<std::streamsize>(snapshot.Bytes.size()));
      if (!out) throw ReplayError("cannot write the recorded store file into " + folder_.string());
      break;
    }
    default:
      break;
  }
  SetStoreFilePath(file);
}

PlaybackStore::~PlaybackStore() {
  SetStoreFilePath(previous_);
  if (folder_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

}  // namespace korvanex
