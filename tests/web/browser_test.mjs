// The web build in Debian's headless Chromium, played as a person would, checked against the native
// runner: first picture, keys, sound, the store in IndexedDB, download, upload, "Datei zerstört!".
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";

import {closeBrowserPage, freshFolder, openBrowserPage, pageDate as pageDateOf, pageStoreBytes,
        readPng, runRunner, saveCanvasOf, waitForProgram, waitForProgramEnd} from "./support.mjs";

const out = freshFolder("browser");
let server;
let browser;
let page;
const consoleErrors = [];

// The picture the canvas shows, one pixel per picture pixel: the canvas pixel at the centre of
// each (at least twice as big as a picture pixel on the test's page, so that one shows it unmixed).
async function canvasPicture() {
  const picture = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const [width, height] = canvas.dataset.picture.split("x").map(Number);
    const scaleX = canvas.width / width;
    const scaleY = canvas.height / height;
    const bytes = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const own = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const from = (Math.floor((y + 0.5) * scaleY) * canvas.width + Math.floor((x + 0.5) * scaleX)) * 4;
        own.set(bytes.subarray(from, from + 4), (y * width + x) * 4);
      }
    }
    let text = "";
    for (let i = 0; i < own.length; i += 32768) {
      text += String.fromCharCode(...own.subarray(i, i + 32768));
    }
    return {width, height, data: btoa(text)};
  });
  return {width: picture.width, height: picture.height, rgba: Buffer.from(picture.data, "base64")};
}

const saveCanvas = (name) => saveCanvasOf(page, path.join(out, name));

// Lit 8 x 16 cells of a 640 x 400 text picture, row by row ("#" lit, "." dark).
function litCells(picture, rows) {
  return rows.map((row) => {
    let line = "";
    for (let column = 0; column < 80; ++column) {
      let lit = false;
      for (let y = row * 16; y < row * 16 + 16 && !lit; ++y) {
        for (let x = column * 8; x < column * 8 + 8 && !lit; ++x) {
          const i = (y * picture.width + x) * 4;
          lit = picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2] > 0;
        }
      }
      line += lit ? "#" : ".";
    }
    return line;
  });
}

function differingPixels(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let count = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) {
      ++count;
    }
  }
  return count;
}

const storeBytes = () => pageStoreBytes(page);

async function openPage(url) {
  await page.goto(url);
  await waitForProgram(page);
}

const waitForEnd = () => waitForProgramEnd(page);
const pageDate = () => pageDateOf(page);

before(async () => ({server, browser, page} = await openBrowserPage(consoleErrors)));
after(() => closeBrowserPage({server, browser}));

test("the page loads and shows the intro's banner at once", async () => {
  const started = Date.now();
  await openPage(server.url);
  const firstPicture = await page.evaluate(() => Module.korvanexFirstPicture);
  console.log(`first picture ${firstPicture.toFixed(0)} ms after navigation ` +
              `(${Date.now() - started} ms including the browser's start of the page)`);
  const picture = await canvasPicture();
  await saveCanvas("1-intro.png");
  assert.deepEqual([picture.width, picture.height], [640, 400]);
  // The banner's block letters as the native runner draws them (their colours are random).
  const native = freshFolder("browser/native-intro");
  fs.writeFileSync(path.join(native, "none.txt"), "");
  runRunner(["--script", path.join(native, "none.txt"), "--until-tick", "3", "--text-at",
             `2:${path.join(native, "intro.txt")}`]);
  const lines = fs.readFileSync(path.join(native, "intro.txt"), "utf8").split("\n");
  const bannerRows = [3, 8, 9, 10, 11, 12, 13, 14, 18, 20];
  const expected = bannerRows.map((row) => Array.from(lines[row].padEnd(80))
                                      .map((c) => (c === " " ? "." : "#")).join(""));
  const shown = litCells(picture, bannerRows);
  let agree = 0;
  let lit = 0;
  for (let r = 0; r < expected.length; ++r) {
    for (let c = 0; c < 80; ++c) {
      if (expected[r][c] === "#") ++lit;
      if (expected[r][c] === shown[r][c]) ++agree;
    }
  }
  assert.ok(lit > 300, "the native banner has its letters");
  // The star field starts eating letters at once; nearly all must still agree.
  assert.ok(agree >= 0.97 * expected.length * 80,
            `banner cells agree ${agree} of ${expected.length * 80}:\n${shown.join("\n")}\n` +
            `expected:\n${expected.join("\n")}`);
});

test("a key leaves the intro for the title screen", async () => {
  await page.keyboard.press("Space");
  await page.waitForFunction(() => document.getElementById("screen").dataset.picture === "640x480", null,
                             {timeout: 5000});
  await page.waitForTimeout(500);
  await saveCanvas("2-title.png");
  const picture = await canvasPicture();
  let lit = 0;
  for (let i = 0; i < picture.rgba.length; i += 4) {
    if (picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2] > 0) ++lit;
  }
  assert.ok(lit > 2000, `the title screen shows something (${lit} lit pixels)`);
});

// The picture's 16 colours, as "r,g,b".
const paletteColours = new Set([
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
].map((rgb) => `${rgb >> 16},${(rgb >> 8) & 255},${rgb & 255}`));

test("a place of no whole multiple shows the picture sharply, a pixel for each device pixel", async () => {
  // A game box of 1472 x 1104: 2.3 times the picture.
  await page.setViewportSize({width: 1472, height: 1144});
  await page.waitForFunction(() => document.getElementById("screen").width === 1472, null,
                             {timeout: 5000});
  await saveCanvas("2-title-2.3x.png");
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    const bytes = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    for (let i = 0; i < bytes.length; i += 4) colours.add(`${bytes[i]},${bytes[i + 1]},${bytes[i + 2]}`);
    return {size: [canvas.width, canvas.height], css: [box.width, box.height],
            colours: [...colours]};
  });
  assert.deepEqual(shown.size, [1472, 1104]);
  assert.deepEqual(shown.css, [1472, 1104], "the browser shows the canvas unscaled");
  const picture = await canvasPicture();
  const impure = new Set();
  for (let i = 0; i < picture.rgba.length; i += 4) {
    const colour = `${picture.rgba[i]},${picture.rgba[i + 1]},${picture.rgba[i + 2]}`;
    if (!paletteColours.has(colour)) impure.add(colour);
  }
  assert.equal(impure.size, 0, `picture pixels show unmixed: ${[...impure].slice(0, 5)}`);
  // Only the device pixels on the edges between picture pixels mix their two colours.
  assert.ok(shown.colours.some((colour) => !paletteColours.has(colour)),
            "edge pixels are mixed, not given to the nearest picture pixel");
  await page.setViewportSize({width: 1280, height: 1000});
  await page.waitForFunction(() => document.getElementById("screen").width === 640, null,
                             {timeout: 5000});
});

// The canvas's size, its lit pixels, and its colours as "r,g,b".
async function canvasColours(shownPage) {
  return shownPage.evaluate(() => {
    const canvas = document.getElementById("screen");
    const bytes = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    const colours = new Set();
    for (let i = 0; i < bytes.length; i += 4) {
      if (bytes[i] + bytes[i + 1] + bytes[i + 2] > 0) ++lit;
      colours.add(`${bytes[i]},${bytes[i + 1]},${bytes[i + 2]}`);
    }
    return {size: [canvas.width, canvas.height], lit, colours: [...colours]};
  });
}

test("the Vektor button switches to beams at the canvas's size and back, and is remembered", async () => {
  await page.click("#vector");
  await page.waitForFunction(() => document.getElementById("screen").width > 640, null,
                             {timeout: 5000});
  // What was drawn before the switch shows until it is drawn again.
  const shown = await canvasColours(page);
  assert.deepEqual(shown.size, [1280, 960], "a canvas pixel for each device pixel of the place");
  assert.ok(shown.lit > 5000, `the title screen still shows (${shown.lit} lit pixels)`);
  assert.equal(await page.evaluate(() => localStorage.getItem("korvanex.scaling")), "vector");
  await page.click("#vector");
  await page.waitForFunction(() => document.getElementById("screen").width === 640, null,
                             {timeout: 5000});
  assert.equal(await page.evaluate(() => localStorage.getItem("korvanex.scaling")), "sharp");
  // A page opened with the vector display draws its title screen as antialiased beams.
  const vectorPage = await browser.context.newPage();
  try {
    const url = new URL(server.url);
    url.searchParams.set("scaling", "vector");
    await vectorPage.goto(url.toString());
    await vectorPage.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined,
                                     null, {timeout: 15000});
    await vectorPage.keyboard.press("Space");
    await vectorPage.waitForFunction(() => document.getElementById("screen").width > 640, null,
                                     {timeout: 5000});
    await vectorPage.waitForTimeout(500);
    const beams = await canvasColours(vectorPage);
    const picture = await vectorPage.evaluate(
        () => document.getElementById("screen").toDataURL("image/png"));
    fs.writeFileSync(path.join(out, "2-title-vector.png"), Buffer.from(picture.split(",")[1], "base64"));
    assert.ok(beams.lit > 5000, `the title screen's beams show (${beams.lit} lit pixels)`);
    assert.ok(beams.colours.some((colour) => !paletteColours.has(colour)),
              "the beams' edges are antialiased");
  } finally {
    await vectorPage.evaluate(() => localStorage.setItem("korvanex.scaling", "sharp"));
    await vectorPage.close();
  }
});

test("a game starts and the thrust key sounds through Web Audio", async () => {
  // T turns the sound from "nie" to "immer"; Space starts a game at level 0.
  await page.keyboard.press("KeyT");
  await page.waitForTimeout(300);
  await saveCanvas("3-title-sound-on.png");
  await page.keyboard.press("Space");
  await page.waitForTimeout(1500);
  const before = await page.evaluate(() => Module.korvanexAudio?.played ?? -1);
  await page.keyboard.down("Numpad8");
  let loudest = 0;
  for (let i = 0; i < 15; ++i) {
    await page.waitForTimeout(100);
    loudest = Math.max(loudest, await page.evaluate(() => {
      const {analyser} = Module.korvanexAudio;
      const samples = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(samples);
      return samples.reduce((peak, value) => Math.max(peak, Math.abs(value)), 0);
    }));
  }
  await saveCanvas("4-game-thrust.png");
  await page.keyboard.up("Numpad8");
  const state = await page.evaluate(() => ({
    state: Module.korvanexAudio.context.state,
    played: Module.korvanexAudio.played,
    rate: Module.korvanexAudio.context.sampleRate,
  }));
  console.log(`audio: ${state.state} at ${state.rate} Hz, ${state.played - before} samples ` +
              `queued during the thrust, peak ${loudest.toFixed(3)}`);
  assert.equal(state.state, "running");
  // The thrust's tone lasts about a sixth of a second.
  assert.ok(state.played - before > 48000 * 0.1, "sound was queued while thrusting");
  assert.ok(loudest > 0.02, `the analyser heard the thrust (peak ${loudest})`);
});

test("a while of silence rests the audio context and the next sound wakes it", async () => {
  // The ship stops (keypad 0) so that it does not drift into a rock while the page waits. A ship
  // lost all the same cannot thrust, and with both players' ships at once it comes back only by
  // Enter (which jumps a ship still there to another place).
  await page.keyboard.press("Numpad0");
  await page.waitForFunction(() => Module.korvanexAudio.context.state === "suspended", null,
                             {timeout: 10000});
  const before = await page.evaluate(() => Module.korvanexAudio.played);
  await page.keyboard.press("Enter");
  await page.waitForTimeout(200);
  await page.keyboard.down("Numpad8");
  await page.waitForFunction(() => Module.korvanexAudio.context.state === "running", null,
                             {timeout: 2000});
  await page.waitForFunction((from) => Module.korvanexAudio.played - from > 48000 * 0.1, before,
                             {timeout: 5000}).catch(() => {});
  await page.keyboard.up("Numpad8");
  const played = await page.evaluate(() => Module.korvanexAudio.played);
  if (played - before <= 48000 * 0.1) await saveCanvas("5-no-sound-after-rest.png");
  assert.ok(played - before > 48000 * 0.1, `sound was queued again (${played - before} samples)`);
});

test("the page losing the keyboard pauses the running turn", async () => {
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await page.waitForTimeout(500);
  await saveCanvas("5-paused-on-blur.png");
  // The pause clears the playfield and shows only its word (placed and coloured at random).
  const picture = await canvasPicture();
  let lit = 0;
  const box = {left: picture.width, right: -1, top: picture.height, bottom: -1};
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const i = (y * picture.width + x) * 4;
      if (picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2] === 0) continue;
      ++lit;
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  const width = box.right - box.left + 1;
  const height = box.bottom - box.top + 1;
  assert.ok(lit > 30 && width < 60 && height < 20,
            `${lit} lit pixels in a box of ${width} x ${height}: not the pause's word alone`);
  // Any key but Esc goes on playing.
  await page.keyboard.press("KeyX");
  await page.waitForTimeout(500);
  await saveCanvas("5-resumed.png");
});

let writtenStore;

test("the boss key ends the program; its store is in IndexedDB after a reload", async () => {
  await page.keyboard.down("ControlLeft");
  await page.keyboard.press("Escape");
  await waitForEnd();
  await page.keyboard.up("ControlLeft");
  await saveCanvas("6-after-boss-key.png");
  assert.equal(await page.isVisible("#restart"), true, "the start again button is shown");
  writtenStore = await storeBytes();
  assert.ok(writtenStore, "the store file was written");
  assert.equal(writtenStore.length, 400);
  // The desktop game, given the same keys on the same day, writes the same file.
  const native = freshFolder("browser/native-store");
  const script = path.join(native, "keys.txt");
  fs.writeFileSync(script, "20 press space\n40 press t\n60 press space\n100 down ctrl\n" +
                           "102 press esc\n");
  const nativeStore = path.join(native, "highscores.dat");
  const run = runRunner(["--script", script, "--until-tick", "2000", "--store", nativeStore,
                         "--date", await pageDate()]);
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(writtenStore, Array.from(fs.readFileSync(nativeStore)));

  await page.click("#restart");
  await page.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined,
                             null, {timeout: 15000});
  assert.deepEqual(await storeBytes(), writtenStore, "the store came back from IndexedDB");
  const inDatabase = await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open("/korvanex");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const read = request.result.transaction("FILE_DATA").objectStore("FILE_DATA")
                       .get("/korvanex/highscores.dat");
      read.onsuccess = () => resolve(read.result ? Array.from(read.result.contents, (b) => b & 255) : null);
      read.onerror = () => reject(read.error);
    };
  }));
  assert.deepEqual(inDatabase, writtenStore);
});

test("the store file downloads as the desktop game's highscores.dat", async () => {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  assert.equal(download.suggestedFilename(), "highscores.dat");
  const file = path.join(out, "downloaded-highscores.dat");
  await download.saveAs(file);
  assert.deepEqual(Array.from(fs.readFileSync(file)), writtenStore);
});

test("an uploaded damaged store gives \"Datei zerstört!\" and a way to start again", async () => {
  const damaged = Buffer.from(writtenStore);
  // The first entry's points (12000 at offset 65, little-endian): covered by the checksum.
  assert.equal(damaged.readUInt16LE(65), 12000);
  damaged[65] ^= 0x01;
  const file = path.join(out, "damaged-highscores.dat");
  fs.writeFileSync(file, damaged);
  await Promise.all([
    page.waitForEvent("load"),
    page.setInputFiles("#upload", file),
  ]);
  await page.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined,
                             null, {timeout: 15000});
  assert.deepEqual(await storeBytes(), Array.from(damaged), "the upload replaced the store");
  await page.keyboard.press("Enter");
  await waitForEnd();
  await page.waitForTimeout(100);
  await saveCanvas("7-datei-zerstoert.png");
  assert.equal(await page.isVisible("#restart"), true);
  assert.equal(await page.textContent("#status"), "Datei zerstört!");
  // The same picture as the native runner's with the same file and key (the cursor may blink).
  const native = freshFolder("browser/native-damaged");
  fs.copyFileSync(file, path.join(native, "highscores.dat"));
  fs.writeFileSync(path.join(native, "keys.txt"), "20 press enter\n");
  const run = runRunner(["--script", path.join(native, "keys.txt"), "--until-tick", "2000",
                         "--store", path.join(native, "highscores.dat"), "--shot",
                         `1999:${path.join(native, "end.png")}`]);
  assert.equal(run.status, 1, run.stderr);
  const differing = differingPixels(await canvasPicture(), readPng(path.join(native, "end.png")));
  assert.ok(differing <= 16, `${differing} pixels differ from the native picture`);
  assert.deepEqual(Array.from(fs.readFileSync(path.join(native, "highscores.dat"))),
                   Array.from(damaged), "the damaged file is left as it is");
});

test("Esc on the title ends the program with its last screen and a way to start again", async () => {
  const file = path.join(out, "good-highscores.dat");
  fs.writeFileSync(file, Buffer.from(writtenStore));
  await Promise.all([page.waitForEvent("load"), page.setInputFiles("#upload", file)]);
  await page.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined,
                             null, {timeout: 15000});
  assert.equal(await page.isVisible("#restart"), false);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("screen").dataset.picture === "640x480", null,
                             {timeout: 5000});
  await page.waitForTimeout(300);
  await page.keyboard.press("Escape");
  await waitForEnd();
  await page.waitForTimeout(100);
  await saveCanvas("8-after-esc-on-title.png");
  const picture = await canvasPicture();
  assert.deepEqual([picture.width, picture.height], [640, 400], "the text screen is shown");
  let lit = 0;
  for (let i = 0; i < picture.rgba.length; i += 4) {
    if (picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2] > 0) ++lit;
  }
  assert.ok(lit > 1000, `the last screen is there (${lit} lit pixels)`);
  assert.deepEqual(await storeBytes(), writtenStore, "nothing changed, nothing written");
  await page.click("#restart");
  await page.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined &&
                                   !Module.korvanexEnded, null, {timeout: 15000});
  assert.equal(await page.isVisible("#restart"), false, "a new run");
});

test("no errors on the console", () => {
  assert.deepEqual(consoleErrors, []);
});
