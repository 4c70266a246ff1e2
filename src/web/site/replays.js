// The page's replays: "Wiederholung laden" watches a .kxr file (from the desktop or the page), the
// last game's replay downloads. A file to watch is checked and its body unpacked here, handed over
// in the tab's session storage, and the game starts again to play it.
"use strict";

(() => {
  const watchKey = "korvanex-watch";
  const status = (text) => { document.getElementById("status").textContent = text; };
  const largestReplay = 16 << 20;

  // The file's text head up to its blank line, the body after it: "body: PACKED RAW CRC".
  async function unpack(bytes) {
    let end = -1;
    for (let i = 0; i + 1 < Math.min(bytes.length, 65536); ++i) {
      if (bytes[i] === 10 && bytes[i + 1] === 10) {
        end = i;
        break;
      }
    }
    const head = end < 0 ? "" : new TextDecoder().decode(bytes.subarray(0, end));
    if (!head.startsWith("Korvanex replay\n")) throw new Error("keine Wiederholung des Spiels");
    const body = /^body: (\d+) (\d+) ([0-9a-f]{8})$/m.exec(head);
    if (!body) throw new Error("ihr Kopf ist beschädigt");
    const packed = bytes.subarray(end + 2);
    if (packed.length !== Number(body[1])) throw new Error("sie ist unvollständig");
    let crc = 0xFFFFFFFF;
    for (const byte of packed) {
      crc ^= byte;
      for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320 ^ (crc >>> 1) : crc >>> 1;
    }
    if (((crc ^ 0xFFFFFFFF) >>> 0) !== parseInt(body[3], 16)) throw new Error("sie ist beschädigt");
    let raw;
    try {
      const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate"));
      raw = new Uint8Array(await new Response(stream).arrayBuffer());
    } catch {
      throw new Error("sie ist beschädigt");
    }
    if (raw.length !== Number(body[2])) throw new Error("sie ist beschädigt");
    return {packed: packed.slice(), raw};
  }

  const toText = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 32768) {
      text += String.fromCharCode(...bytes.subarray(i, i + 32768));
    }
    return btoa(text);
  };
  const fromText = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

  document.getElementById("replay-upload").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (!file) return;
    try {
      if (file.size > largestReplay) throw new Error("sie ist zu groß");
      const bytes = new Uint8Array(await file.arrayBuffer());
      await unpack(bytes);
      sessionStorage.setItem(watchKey, toText(bytes));
    } catch (error) {
      status("Diese Datei lässt sich nicht abspielen: " + error.message + ".");
      return;
    }
    if (Module.saveStore) await Module.saveStore();
    location.reload();
  });

  document.getElementById("replay-download").addEventListener("click", () => {
    let bytes;
    try {
      bytes = Module.FS.readFile(Module.replayFolder + "/last.kxr");
    } catch {
      status("Noch kein Spiel aufgezeichnet.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = "last.kxr";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  // Before the program starts: a replay to watch, taken once (a reload afterwards plays again).
  Module.prepareWatch = async () => {
    const text = sessionStorage.getItem(watchKey);
    if (!text) return;
    sessionStorage.removeItem(watchKey);
    try {
      const bytes = fromText(text);
      Module.unpackedReplay = await unpack(bytes);
      Module.replayToWatch = bytes;
      document.body.classList.add("watching");
    } catch (error) {
      status("Diese Datei lässt sich nicht abspielen: " + error.message + ".");
    }
  };
  Module.onWatchState = (text) => {
    status(text);
    document.title = "Korvanex – " + text;
  };
  // A file the game itself refuses (a head it cannot read) stops the program: said, with the way
  // back to the game.
  const refused = (event) => {
    if (!Module.replayToWatch) return;
    event.preventDefault();
    status("Diese Datei lässt sich nicht abspielen: das Spiel kann sie nicht lesen.");
    document.getElementById("restart").hidden = false;
  };
  window.addEventListener("error", refused);
  window.addEventListener("unhandledrejection", refused);
  // Watched to the end and a key, or Esc: the game again.
  Module.onWatchEnded = () => location.reload();
})();
