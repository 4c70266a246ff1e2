// korvanex in a browser tab: the store file in the browser's storage, the program, its last screen.
#include <emscripten.h>

#include "program/program.h"
#include "store/stored_block.h"
#include "web/web_host.h"

// The store file (and the replays) live in the page's IndexedDB, loaded before the program starts
// and saved after each write by the page's storage (storage.js), which compares bytes, not times.
// clang-format off
EM_ASYNC_JS(void, korvanex_mount_store, (const char* folder), {
  const path = UTF8ToString(folder);
  FS.mkdir(path);
  await KorvanexStorage.mount(Module, FS, path);
  Module.storeFile = path + "/highscores.dat";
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
  int exitCode = 0;
  {
    korvanex::WebHost host;
    exitCode = korvanex::RunProgram(host);
    host.ShowFinalScreen();
  }
  korvanex_program_ended(exitCode);
  return exitCode;
}
