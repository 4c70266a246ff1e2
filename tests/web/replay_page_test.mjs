// Replays in the page: a game played in the page is recorded, kept with the store, downloads and
// verifies with the native runner; "Wiederholung laden" plays a page's or a desktop's replay with
// the window's keys, says its state on the status line and holds its last picture at the end.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";

import {closeBrowserPage, freshFolder, openBrowserPage, repoDir, runRunner, saveCanvasOf,
        waitForProgram, waitForProgramEnd} from "./support.mjs";

const out = freshFolder("replay-page");
let server;
let browser;
let page;
const consoleErrors = [];

before(async () => ({server, browser, page} = await openBrowserPage(consoleErrors)));
after(() => closeBrowserPage({server, browser}));

const statusIs = (text, timeout = 10000) =>
  page.waitForFunction((wanted) => document.getElementById("status").textContent === wanted, text,
                       {timeout});

async function watch(file) {
  await Promise.all([page.waitForEvent("load"), page.setInputFiles("#replay-upload", file)]);
  await waitForProgram(page);
}

// White letters across the bottom of the graphics picture: the line of a replay's end.
async function endLineShown() {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const scale = canvas.height / 480;
    const bytes = canvas.getContext("2d")
                      .getImageData(0, Math.floor(468 * scale), canvas.width, Math.floor(12 * scale)).data;
    let white = 0;
    for (let i = 0; i < bytes.length; i += 4) {
      if (bytes[i] === 255 && bytes[i + 1] === 255 && bytes[i + 2] === 255) ++white;
    }
    return white;
  });
}

let lastReplay;

test("a game played in the page is recorded; its replay downloads and verifies natively", async () => {
  await page.goto(server.url);
  await waitForProgram(page);
  await page.keyboard.press("Space");
  await page.waitForFunction(() => document.getElementById("screen").dataset.picture === "640x480",
                             null, {timeout: 5000});
  await page.waitForTimeout(300);
  await page.keyboard.press("Space");
  await page.waitForTimeout(800);
  await page.keyboard.down("Numpad4");
  await page.keyboard.press("Space");
  await page.waitForTimeout(700);
  await page.keyboard.up("Numpad4");
  await page.keyboard.press("Space");
  await page.waitForTimeout(300);
  // The boss key ends the game and the program.
  await page.keyboard.down("ControlLeft");
  await page.keyboard.press("Escape");
  await waitForProgramEnd(page);
  await page.keyboard.up("ControlLeft");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#replay-download")]);
  assert.equal(download.suggestedFilename(), "last.kxr");
  lastReplay = path.join(out, "page-last.kxr");
  await download.saveAs(lastReplay);
  const verified = runRunner(["--replay", lastReplay, "--verify"]);
  assert.equal(verified.status, 0, verified.stderr);
  // Kept with the store: there after a reload.
  await page.reload();
  await waitForProgram(page);
  const kept = await page.evaluate(() => Array.from(Module.FS.readFile(Module.replayFolder + "/last.kxr")));
  assert.deepEqual(kept, Array.from(fs.readFileSync(lastReplay)));
});

test("the page's replay plays in the page: Pause, the speed, its end held until a key", async () => {
  await watch(lastReplay);
  await statusIs("Wiederholung 1x");
  assert.equal(await page.title(), "Korvanex – Wiederholung 1x");
  await page.keyboard.press("Space");
  await statusIs("Wiederholung 1x - Pause");
  await page.keyboard.press("Space");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await statusIs("Wiederholung 4x");
  await statusIs("Wiederholung zu Ende", 30000);
  await page.waitForTimeout(300);
  await saveCanvasOf(page, path.join(out, "page-replay-end.png"));
  assert.ok(await endLineShown() > 200, "the line across the last picture");
  await page.waitForTimeout(1000);
  assert.equal(await page.evaluate(() => Module.korvanexWatchEnded === true), false,
               "the end waits for a key");
  await Promise.all([page.waitForEvent("load"), page.keyboard.press("KeyX")]);
  await waitForProgram(page);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => Module.replayToWatch === undefined), true,
               "the game again after the end");
});

test("a desktop replay plays in the page; Esc ends it at once", async () => {
  await watch(path.join(repoDir, "tests/replays/one-player.kxr"));
  await statusIs("Wiederholung 1x");
  await page.waitForTimeout(1500);
  await saveCanvasOf(page, path.join(out, "desktop-replay.png"));
  for (let i = 0; i < 4; ++i) await page.keyboard.press("ArrowRight");
  await statusIs("Wiederholung 16x");
  await statusIs("Wiederholung zu Ende", 60000);
  await page.waitForTimeout(300);
  await saveCanvasOf(page, path.join(out, "desktop-replay-end.png"));
  await Promise.all([page.waitForEvent("load"), page.keyboard.press("Enter")]);
  await waitForProgram(page);
  await watch(path.join(repoDir, "tests/replays/one-player.kxr"));
  await statusIs("Wiederholung 1x");
  await Promise.all([page.waitForEvent("load"), page.keyboard.press("Escape")]);
  await waitForProgram(page);
});

test("a damaged replay is refused with the reason, the game goes on", async () => {
  const damaged = Buffer.from(fs.readFileSync(lastReplay));
  damaged[damaged.length - 10] ^= 0x40;
  const file = path.join(out, "damaged.kxr");
  fs.writeFileSync(file, damaged);
  await page.setInputFiles("#replay-upload", file);
  await statusIs("Diese Datei lässt sich nicht abspielen: sie ist beschädigt.");
  assert.equal(await page.evaluate(() => Module.korvanexEnded === true), false);
});

test("a replay whose head the game refuses says so, and the game comes back", async () => {
  const text = fs.readFileSync(lastReplay);
  const at = text.indexOf("format: 1\n");
  assert.ok(at > 0);
  const odd = Buffer.from(text);
  odd[at + 8] = "9".charCodeAt(0);
  const file = path.join(out, "format-9.kxr");
  fs.writeFileSync(file, odd);
  const errors = consoleErrors.length;
  await Promise.all([page.waitForEvent("load"), page.setInputFiles("#replay-upload", file)]);
  await page.waitForFunction(() => document.getElementById("status").textContent !== "" ||
                                   !document.getElementById("notice").hidden, null, {timeout: 10000});
  await page.waitForTimeout(500);
  await page.screenshot({path: path.join(out, "format-9.png")});
  const said = await page.evaluate(() => [document.getElementById("status").textContent,
                                          document.getElementById("notice").textContent]);
  assert.match(said.join(" "), /Wiederholung|abspielen/, `said: ${said}`);
  consoleErrors.splice(errors);
  await page.reload();
  await waitForProgram(page);
  assert.equal(await page.evaluate(() => Module.replayToWatch === undefined), true);
});

test("no errors on the console", () => {
  assert.deepEqual(consoleErrors, []);
});
