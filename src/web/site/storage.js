// The game's files in the browser's IndexedDB: loaded before the program starts, and every file
// whose bytes changed saved again at once (a file written with its old modification time too).
"use strict";

const KorvanexStorage = (() => {
  // The database's name, version and layout as the page has always kept it (one record per path
  // with its mode and bytes), so that the scores of earlier visits still load.
  const databaseVersion = 21;
  const recordStore = "FILE_DATA";
  // A browser that neither opens nor refuses the database in this time keeps nothing.
  const openTimeoutMillis = 5000;

  function openDatabase(name) {
    return new Promise((resolve, reject) => {
      let request;
      try {
        if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("no IndexedDB");
        request = indexedDB.open(name, databaseVersion);
      } catch (error) {
        reject(error);
        return;
      }
      let settled = false;
      const timer = setTimeout(() => {
        settled = true;
        reject(new Error("IndexedDB did not open"));
      }, openTimeoutMillis);
      request.onupgradeneeded = () => {
        const database = request.result;
        const store = database.objectStoreNames.contains(recordStore)
                          ? request.transaction.objectStore(recordStore)
                          : database.createObjectStore(recordStore);
        if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp");
      };
      request.onsuccess = () => {
        clearTimeout(timer);
        if (settled) {
          request.result.close();
          return;
        }
        settled = true;
        resolve(request.result);
      };
      request.onerror = () => {
        clearTimeout(timer);
        if (!settled) reject(request.error ?? new Error("IndexedDB refused"));
        settled = true;
      };
    });
  }

  function readRecords(database) {
    return new Promise((resolve, reject) => {
      const store = database.transaction(recordStore, "readonly").objectStore(recordStore);
      const keys = store.getAllKeys();
      const values = store.getAll();
      values.onsuccess = () => resolve(keys.result.map((key, i) => [String(key), values.result[i]]));
      values.onerror = () => reject(values.error);
      keys.onerror = () => reject(keys.error);
    });
  }

  // Every file under the folder, path to bytes.
  function filesUnder(FS, folder) {
    const files = new Map();
    const walk = (path) => {
      for (const name of FS.readdir(path)) {
        if (name === "." || name === "..") continue;
        const child = path + "/" + name;
        const mode = FS.stat(child).mode;
        if (FS.isDir(mode)) walk(child);
        else if (FS.isFile(mode)) files.set(child, {mode, bytes: FS.readFile(child)});
      }
    };
    walk(folder);
    return files;
  }

  function sameBytes(a, b) {
    if (!a || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  // Loads the folder's files into the program's file system and puts on the module:
  // saveStore() (saves what changed now; answers a promise for when the browser has it),
  // storeSaved() (the promise of the last save) and storageProblem (why nothing is kept, or
  // undefined). Never fails: without storage the game runs with its files in memory.
  async function mount(Module, FS, folder) {
    let database = null;
    const saved = new Map();
    let lastSave = Promise.resolve();
    const report = (error) => {
      if (Module.storageProblem) return;
      Module.storageProblem = String(error?.message ?? error);
      console.warn("Korvanex: the browser's storage failed: " + Module.storageProblem);
      if (Module.onStorageProblem) Module.onStorageProblem(Module.storageProblem);
    };
    try {
      database = await openDatabase(folder);
      for (const [path, record] of await readRecords(database)) {
        if (!path.startsWith(folder + "/") || !record || !record.contents) continue;
        const bytes = new Uint8Array(record.contents);
        FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
        FS.writeFile(path, bytes);
        saved.set(path, bytes);
      }
    } catch (error) {
      database = null;
      report(error);
    }

    Module.saveStore = () => {
      if (!database) return lastSave;
      let transaction;
      try {
        const files = filesUnder(FS, folder);
        const changed = [...files].filter(([path, file]) => !sameBytes(saved.get(path), file.bytes));
        const gone = [...saved.keys()].filter((path) => !files.has(path));
        if (changed.length === 0 && gone.length === 0) return lastSave;
        transaction = database.transaction(recordStore, "readwrite");
        const store = transaction.objectStore(recordStore);
        for (const [path, file] of changed) {
          store.put({timestamp: new Date(), mode: file.mode, contents: file.bytes}, path);
          saved.set(path, file.bytes);
        }
        for (const path of gone) {
          store.delete(path);
          saved.delete(path);
        }
      } catch (error) {
        report(error);
        return lastSave;
      }
      lastSave = new Promise((resolve) => {
        transaction.oncomplete = () => resolve();
        transaction.onerror = transaction.onabort = () => {
          report(transaction.error ?? new Error("the save was refused"));
          resolve();
        };
      });
      return lastSave;
    };
    Module.storeSaved = () => lastSave;
    // A tab closed, reloaded or left: whatever is not saved yet goes now.
    window.addEventListener("pagehide", () => Module.saveStore());
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") Module.saveStore();
    });
  }

  return {mount};
})();
