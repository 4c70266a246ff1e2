// The page's side of the game: its buttons, the store file's download and upload, the end.
"use strict";

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

(() => {
  const status = (text) => { document.getElementById("status").textContent = text; };
  const storeFileSize = 400;
  // Anything much bigger than a store file is no store file; the game searches it for the block.
  const largestUpload = 65536;

  document.getElementById("fullscreen").addEventListener("click", () => {
    const box = document.getElementById("screen-box");
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      box.requestFullscreen().catch(() => {});
    }
  });

  document.getElementById("download").addEventListener("click", () => {
    if (!Module.storeFile) return;
    let bytes;
    try {
      bytes = Module.FS.readFile(Module.storeFile);
    } catch (error) {
      status("Noch keine Highscores gespeichert.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = "highscores.dat";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  // A loaded file replaces the stored one; the game starts again and checks it as it starts.
  document.getElementById("upload").addEventListener("change", async (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (!file || !Module.storeFile) return;
    if (file.size > largestUpload) {
      status("Das ist keine Highscore-Datei (" + file.size + " Bytes, erwartet " +
             storeFileSize + ").");
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    Module.FS.writeFile(Module.storeFile, bytes);
    await Module.saveStore();
    location.reload();
  });

  // What keeps the page from working as it should, said once above the game.
  const notice = (text) => {
    const element = document.getElementById("notice");
    if (!element.hidden) return;
    element.textContent = text;
    element.hidden = false;
  };
  if (location.protocol === "file:") {
    notice("Diese Seite braucht einen Webserver: „python3 -m http.server -d build/web“ starten " +
           "und http://localhost:8000/ öffnen.");
  }
  Module.onStorageProblem = () => {
    notice("Dieser Browser speichert nichts: die Highscores gehen mit dem Tab verloren, " +
           "„Highscores sichern“ lädt sie herunter.");
  };
  Module.onAbort = (what) => notice("Das Spiel konnte nicht starten: " + what);

  document.getElementById("restart").addEventListener("click", () => location.reload());

  // The program has ended: its last screen stays, with the way back.
  Module.onProgramEnded = () => {
    const restart = document.getElementById("restart");
    restart.hidden = false;
    restart.focus();
  };
  Module.onExitLine = (line) => status(line);

  // The game box takes the height the bar leaves (the bar wraps on a narrow screen); set before
  // the game places its picture on the same resize.
  const placeBox = () => {
    const bar = document.querySelector("header").getBoundingClientRect().height;
    document.documentElement.style.setProperty("--bar-height", bar + "px");
  };
  window.addEventListener("resize", placeBox);
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", placeBox);
  else placeBox();
  // The bar grows or shrinks with its status line: the game places its picture again.
  let barHeight = 0;
  new ResizeObserver(([entry]) => {
    const height = entry.target.getBoundingClientRect().height;
    if (height === barHeight) return;
    const first = barHeight === 0;
    barHeight = height;
    placeBox();
    if (!first) window.dispatchEvent(new Event("resize"));
  }).observe(document.querySelector("header"));

  // Keys go to the game, not to a button that was clicked last.
  document.addEventListener("click", (event) => {
    if (event.target.closest("button, label") === null) {
      document.getElementById("screen-box").focus();
    }
  });
})();

// The vector display: every line of the game drawn anew as a thin beam at the screen's own
// resolution. Chosen with the button (or ?scaling=vector or ?scaling=sharp) and remembered.
(function setUpVectorDisplay() {
  const remembered = "korvanex.scaling";
  const asked = new URLSearchParams(location.search).get("scaling");
  try {
    if (asked === "vector" || asked === "sharp") localStorage.setItem(remembered, asked);
    Module.korvanexVector = localStorage.getItem(remembered) === "vector";
  } catch (error) {
    Module.korvanexVector = asked === "vector";
  }
  const button = document.getElementById("vector");
  if (!button) return;
  const show = () => { button.setAttribute("aria-pressed", String(Module.korvanexVector)); };
  show();
  button.addEventListener("click", () => {
    Module.korvanexVector = !Module.korvanexVector;
    try {
      localStorage.setItem(remembered, Module.korvanexVector ? "vector" : "sharp");
    } catch (error) {
      // A page without storage still switches, for this visit.
    }
    show();
    // The canvas places itself again, and shows the picture the new way.
    window.dispatchEvent(new Event("resize"));
  });
})();
