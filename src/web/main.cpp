// korvanex in a browser tab: the store file in the browser's storage, the program, its last screen.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "program/program.h"
#include "replay/recording_host.h"
#include "store/stored_block.h"
#include "web/page_replays.h"
#include "web/web_host.h"

// The store file (and the replays) live in the page's IndexedDB, loaded before the program starts
// and saved after each write by the page's storage (storage.js), which compares bytes, not times.
// clang-format off
EM_ASYNC_JS(void, korvanex_mount_store, (const char* folder), {
  const path = UTF8ToString(folder);
  FS.mkdir(path);
  await KorvanexStorage.mount(Module, FS, path);
  Module.storeFile = path + "/highscores.dat";
  Module.replayFolder = path + "/replays";
  if (Module.prepareWatch) await Module.prepareWatch();
});

// A replay the page was given to watch (checked and unpacked by it): its size, and its bytes.
EM_JS(int, korvanex_replay_to_watch_size, (), {
  return Module.replayToWatch ? Module.replayToWatch.length : 0;
});

EM_JS(void, korvanex_replay_to_watch, (uint8_t* bytes), {
  HEAPU8.set(Module.replayToWatch, bytes);
});

EM_ASYNC_JS(void, korvanex_program_ended, (int exitCode), {
  await Module.storeSaved();
  Module.korvanexEnded = true;
  if (Module.onProgramEnded) Module.onProgramEnded(exitCode);
});
// clang-format on

int main() {
  korvanex_mount_store("/korvanex");
  korvanex::SetStoreFilePath("/korvanex/highscores.dat");
  if (const int size = korvanex_replay_to_watch_size(); size > 0) {
    std::vector<uint8_t> file(static_cast<size_t>(size));
    korvanex_replay_to_watch(file.data());
    korvanex::WebHost host;
    korvanex::WatchReplayInPage(host, file);
  }
  int exitCode = 0;
  {
    korvanex::WebHost host;
    // Every game is recorded; its replay is kept with the store as it ends.
    korvanex::RecordingHost recorder(
        host, {korvanex::SnapshotStoreFile(korvanex::StoreFilePath().string()), false});
    korvanex::KeepReplaysInPage(recorder, "/korvanex/replays");
    exitCode = korvanex::RunProgram(recorder);
    host.ShowFinalScreen();
  }
  korvanex_program_ended(exitCode);
  return exitCode;
}
