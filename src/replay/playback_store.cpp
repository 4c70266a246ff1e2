// Materialising a recorded store file in a private temporary folder.
#include "replay/playback_store.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/store_file.h"
#include "store/stored_block.h"

namespace korvanex {

// Sets up the store file a playback sees and undoes it at the end. The constructor remembers the
// current path, builds the recorded state in a fresh folder and only then redirects the store
// path. The destructor restores the old path before it deletes the folder; with NoStore no folder
// is made, so nothing is deleted.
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
      // A folder in the file's place exists but cannot be read as a file.
      std::filesystem::create_directory(file, error);
      break;
    case StoreSnapshot::Kind::Contents: {
      // C's stdio rather than a stream: the browser's build carries no stream library.
      std::FILE* out = std::fopen(file.c_str(), "wb");
      const bool written =
          out != nullptr && std::fwrite(snapshot.Bytes.data(), 1, snapshot.Bytes.size(), out) ==
                                snapshot.Bytes.size();
      // fclose comes first so that the file is closed even after a short write, and its failure
      // counts because buffered bytes may be written out only there.
      if ((out != nullptr && std::fclose(out) != 0) || !written) {
        throw ReplayError("cannot write the recorded store file into " + folder_.string());
      }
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
