// The page when the browser lacks what it needs: no IndexedDB, a database that will not open, the
// page opened as a file. It says so, once and visibly; the game runs where it can.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";

import {downloadedStore, freshFolder, launchChromium, pageStoreBytes, repoDir, siteDir, startStaticServer,
        waitForProgram, waitForProgramEnd} from "./support.mjs";

const out = freshFolder("page-problems");
let server;

before(async () => {
  server = await startStaticServer();
});

after(() => server?.stop());

// Each case takes away a part of the browser before the page's own scripts run.
const missingStorage = [
  {name: "no-indexeddb", script: () => { Object.defineProperty(window, "indexedDB", {value: undefined}); }},
  {name: "indexeddb-refuses", script: () => {
    IDBFactory.prototype.open = function() {
      const request = {};
      setTimeout(() => request.onerror?.({target: request}), 10);
      Object.defineProperty(request, "error", {value: new DOMException("refused", "UnknownError")});
      return request;
    };
  }},
  {name: "indexeddb-never-answers", script: () => { IDBFactory.prototype.open = () => ({}); }},
];

for (const {name, script} of missingStorage) {
  test(`${name}: the game runs, the page says once that nothing is kept, the download works`, async () => {
    const browser = await launchChromium();
    try {
      const page = browser.context.pages()[0] ?? await browser.context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(String(error)));
      await browser.context.addInitScript(script);
      await page.goto(server.url);
      await waitForProgram(page);
      await page.waitForSelector("#notice", {state: "visible", timeout: 10000});
      const notice = await page.textContent("#notice");
      assert.match(notice, /speichert nichts/);
      await page.keyboard.press("Space");
      await page.waitForFunction(() => document.getElementById("screen").dataset.picture === "640x480",
                                 null, {timeout: 5000});
      await page.keyboard.press("KeyT");
      await page.waitForTimeout(200);
      await page.keyboard.press("Escape");
      await waitForProgramEnd(page);
      await page.screenshot({path: path.join(out, `${name}.png`)});
      const stored = await pageStoreBytes(page);
      assert.equal(stored?.length, 400, "the store is written in memory");
      const download = await downloadedStore(page, path.join(out, `${name}.dat`));
      assert.deepEqual(download.bytes, stored);
      assert.equal(await page.textContent("#notice"), notice, "said once");
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}

test("opened as a file, the page says that it needs a web server and how to start one", async () => {
  const browser = await launchChromium();
  try {
    const page = browser.context.pages()[0] ?? await browser.context.newPage();
    await page.goto("file://" + path.join(siteDir, "index.html"));
    await page.waitForSelector("#notice", {state: "visible", timeout: 10000});
    await page.waitForTimeout(500);
    await page.screenshot({path: path.join(out, "file.png")});
    const notice = await page.textContent("#notice");
    assert.match(notice, /Webserver/);
    assert.match(notice, /python3 -m http\.server -d build\/web/);
    // The README gives the same command.
    assert.ok(fs.readFileSync(path.join(repoDir, "README.md"), "utf8")
                  .includes("python3 -m http.server -d build/web"));
  } finally {
    await browser.close();
  }
});
