// The store in the browser over several visits on one profile: every change is kept, whatever the
// file's modification time, and the download is the desktop game's file after the same keys.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";

import {closeBrowserPage, downloadedStore, freshFolder, openBrowserPage, pageDate, pageStoreBytes,
        runRunner, saveCanvasOf, waitForProgram, waitForProgramEnd} from "./support.mjs";

const out = freshFolder("store-rounds");
let server;
let browser;
let page;
const consoleErrors = [];

before(async () => ({server, browser, page} = await openBrowserPage(consoleErrors)));
after(() => closeBrowserPage({server, browser}));

async function toTitle() {
  await waitForProgram(page);
  await page.keyboard.press("Space");
  await page.waitForFunction(() => document.getElementById("screen").dataset.picture === "640x480",
                             null, {timeout: 5000});
  await page.waitForTimeout(300);
}

// The native runner's store after the same keys, run after run on one file.
const native = freshFolder("store-rounds/native");
const nativeStore = path.join(native, "highscores.dat");

function nativeRound(keys) {
  const script = path.join(native, "keys.txt");
  fs.writeFileSync(script, keys);
  const run = runRunner(["--script", script, "--until-tick", "2000", "--store", nativeStore,
                         "--date", today]);
  assert.equal(run.status, 0, run.stderr);
  return Array.from(fs.readFileSync(nativeStore));
}

let today;

test("three rounds of T, Esc on the title and a reload keep each round's sound level", async () => {
  await page.goto(server.url);
  today = await pageDate(page);
  const seen = new Set();
  for (let round = 1; round <= 3; ++round) {
    if (round > 1) await page.reload();
    await toTitle();
    await page.keyboard.press("KeyT");
    await page.waitForTimeout(200);
    await saveCanvasOf(page, path.join(out, `round-${round}-title.png`));
    await page.keyboard.press("Escape");
    await waitForProgramEnd(page);
    const expected = nativeRound("20 press space\n40 press t\n60 press esc\n");
    assert.deepEqual(await pageStoreBytes(page), expected, `round ${round}: the file as written`);
    await page.reload();
    await waitForProgram(page);
    const kept = await pageStoreBytes(page);
    assert.deepEqual(kept, expected, `round ${round}: the file after a reload`);
    const download = await downloadedStore(page, path.join(out, `round-${round}.dat`));
    assert.equal(download.name, "highscores.dat");
    assert.deepEqual(download.bytes, expected, `round ${round}: the download`);
    seen.add(JSON.stringify(kept));
  }
  assert.equal(seen.size, 3, "each round changed the file");
});

test("a tab closed while its save runs still keeps the change", async () => {
  await page.reload();
  await toTitle();
  await page.keyboard.press("KeyT");
  await page.waitForTimeout(100);
  await page.keyboard.press("Escape");
  await waitForProgramEnd(page);
  const expected = nativeRound("20 press space\n40 press t\n60 press esc\n");
  // A new tab of the same profile, the old one closed at once.
  const second = await browser.context.newPage();
  await page.close();
  page = second;
  await page.goto(server.url);
  await waitForProgram(page);
  assert.deepEqual(await pageStoreBytes(page), expected);
});

// A title option taken into a game is kept at once: the tab may never end the program.
test("an option taken into a game is kept by a reload without the program's end", async () => {
  await page.reload();
  await toTitle();
  await page.keyboard.press("KeyT");
  await page.waitForTimeout(100);
  await page.keyboard.press("Space");
  await page.waitForTimeout(500);
  await saveCanvasOf(page, path.join(out, "game-after-t.png"));
  const expected = nativeRound("20 press space\n40 press t\n60 press space\n100 down ctrl\n" +
                               "102 press esc\n");
  await page.reload();
  await waitForProgram(page);
  assert.deepEqual(await pageStoreBytes(page), expected);
});

test("no errors on the console", () => {
  assert.deepEqual(consoleErrors, []);
});
