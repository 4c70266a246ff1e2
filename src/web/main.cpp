// korvanex in a browser tab: the store file in the browser's storage, the program, its last screen.
#include <emscripten.h>

#include "program/program.h"
#include "store/stored_block.h"
#include "web/web_host.h"

// The store file lives in the page's IndexedDB (Emscripten's IDBFS), loaded before the program
// starts and saved after each write. Saves run one after another; a write during a save is saved
// again after it.
// clang-format off
EM_ASYNC_JS(void, korvanex_mount_store, (const char* folder), {
  const path = UTF8ToString(folder);
  FS.mkdir(path);
  FS.mount(IDBFS, {}, path);
  let saving = null;
  let again = false;
  const sync = (populate) => new Promise((resolve) => FS.syncfs(populate, (error) => {
    if (error) console.warn("Korvanex: the browser's storage failed: " + error);
    resolve();
  }));
  Module.saveStore = () => {
    if (saving) {
      again = true;
      return saving;
    }
    saving = (async () => {
      do {
        again = false;
        await sync(false);
      } while (again);
      saving = null;
    })();
    return saving;
  };
  Module.storeSaved = () => saving || Promise.resolve();
  Module.storeFile = path + "/highscores.dat";
  await sync(true);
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
