// The page on a phone: Chromium's touch emulation on a phone's viewport, real touch events on the
// touch controls, each checked by what the game did with the key (the store after the same keys
// as the native runner's), and a bar that fits the screen.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";

import {closeBrowserPage, freshFolder, openBrowserPage, pageDate, pageStoreBytes, repoDir,
        runRunner, saveCanvasOf, waitForProgram, waitForProgramEnd} from "./support.mjs";

const out = freshFolder("touch");
let server;
let browser;
let page;
let cdp;
const consoleErrors = [];

before(async () => {
  ({server, browser, page} = await openBrowserPage(consoleErrors, {
    viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true, deviceScaleFactor: 2}));
  cdp = await browser.context.newCDPSession(page);
});
after(() => closeBrowserPage({server, browser}));

// A finger on the element's centre (or on a point of it) for so long.
async function touch(selector, holdMillis = 60, id = 1) {
  const box = await page.locator(selector).boundingBox();
  assert.ok(box, `${selector} is shown`);
  const point = {x: box.x + box.width / 2, y: box.y + box.height / 2, id};
  await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [point]});
  await page.waitForTimeout(holdMillis);
  await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
}

const key = (code) => `#touch button[data-code="${code}"]`;

async function screenIs(size) {
  await page.waitForFunction((wanted) => document.getElementById("screen").dataset.picture === wanted,
                             size, {timeout: 5000});
}

// The native runner's store after the keys, on a store of its own that starts as `from` (bytes).
function nativeStore(name, keys, date, from = null) {
  const folder = freshFolder(`touch/native-${name}`);
  fs.writeFileSync(path.join(folder, "keys.txt"), keys);
  const store = path.join(folder, "highscores.dat");
  if (from) fs.writeFileSync(store, Buffer.from(from));
  const run = runRunner(["--script", path.join(folder, "keys.txt"), "--until-tick", "2000",
                         "--store", store, "--date", date]);
  assert.equal(run.status, 0, run.stderr);
  return Array.from(fs.readFileSync(store));
}

async function barFits(width) {
  await page.setViewportSize({width, height: 844});
  await page.waitForTimeout(200);
  return page.evaluate(() => {
    const outside = [...document.querySelectorAll("header > *")]
                        .filter((element) => element.offsetParent !== null)
                        .filter((element) => element.getBoundingClientRect().right > innerWidth + 0.5)
                        .map((element) => element.id || element.textContent.trim());
    return {scroll: document.documentElement.scrollWidth, width: innerWidth, outside};
  });
}

test("a phone's screen: the bar fits without scrolling, the controls are shown and thumb-sized", async () => {
  await page.goto(server.url);
  await waitForProgram(page);
  for (const width of [390, 360]) {
    const fit = await barFits(width);
    assert.ok(fit.scroll <= fit.width, `at ${width} px the page is ${fit.scroll} px wide`);
    assert.deepEqual(fit.outside, [], `at ${width} px cut off: ${fit.outside}`);
  }
  await page.setViewportSize({width: 390, height: 844});
  await page.waitForTimeout(200);
  await page.screenshot({path: path.join(out, "1-phone-intro.png")});
  for (const code of ["Numpad4", "Numpad6", "Numpad8", "Space", "NumpadAdd", "ShiftRight", "Enter",
                      "Escape"]) {
    const box = await page.locator(key(code)).boundingBox();
    assert.ok(box && box.width >= 44 && box.height >= 44, `${code}: ${JSON.stringify(box)}`);
  }
  // In the upright phone's spare space below the picture, not over it.
  const canvas = await page.locator("#screen").boundingBox();
  const fire = await page.locator(key("Space")).boundingBox();
  assert.ok(fire.y >= canvas.y + canvas.height, "the controls sit below the picture");
});

test("a tap on the picture leaves the intro; T, S, B and Esc work the title as keys do", async () => {
  const date = await pageDate(page);
  await touch("#screen");
  await screenIs("640x480");
  await page.waitForTimeout(300);
  await touch(key("KeyT"));
  await page.waitForTimeout(150);
  await touch(key("KeyS"));
  await page.waitForTimeout(150);
  await touch(key("KeyB"));
  await page.waitForTimeout(300);
  await page.screenshot({path: path.join(out, "2-phone-title.png")});
  await touch(key("Escape"));
  await waitForProgramEnd(page);
  assert.deepEqual(await pageStoreBytes(page),
                   nativeStore("tsb", "20 press space\n40 press t\n50 press s\n60 press b\n" +
                                      "80 press esc\n", date));
});

test("a key held by a finger repeats as a PC keyboard's", async () => {
  const date = await pageDate(page);
  await page.locator("#restart").tap();
  await waitForProgram(page);
  const from = await pageStoreBytes(page);
  await touch("#screen");
  await screenIs("640x480");
  await page.waitForTimeout(300);
  // 650 ms: the first repeat after 500 ms, the next 92 ms later; the picture's ticks are 55 ms.
  await touch(key("KeyT"), 650);
  await page.waitForTimeout(200);
  await touch(key("Escape"));
  await waitForProgramEnd(page);
  const kept = JSON.stringify(await pageStoreBytes(page));
  const held = (ticks) => nativeStore(`held-${ticks}`, `20 press space\n40 down t\n${40 + ticks} up t\n` +
                                                       `${60 + ticks} press esc\n`, date, from);
  const once = JSON.stringify(held(2));
  const repeated = new Set([10, 11, 12, 13, 14].map((ticks) => JSON.stringify(held(ticks))));
  assert.ok(repeated.has(once) === false, "the native holds all repeat");
  assert.ok(repeated.has(kept), "the held key repeated as the native runner's does");
});

test("the phone's own keyboard types into the game: a typed t is the title's T", async () => {
  const date = await pageDate(page);
  await page.locator("#restart").tap();
  await waitForProgram(page);
  const from = await pageStoreBytes(page);
  await touch("#screen");
  await screenIs("640x480");
  await page.waitForTimeout(300);
  await touch("#touch-keyboard");
  assert.equal(await page.evaluate(() => document.activeElement?.id), "touch-typing");
  // What a phone's keyboard sends: text, without key codes.
  await cdp.send("Input.insertText", {text: "t"});
  await page.waitForTimeout(200);
  await touch(key("Escape"));
  await waitForProgramEnd(page);
  assert.deepEqual(await pageStoreBytes(page),
                   nativeStore("typed-t", "20 press space\n40 press t\n60 press esc\n", date, from));
});

test("a game by touch: a level key starts it, the keys steer, Esc pauses and a tap goes on", async () => {
  await page.locator("#restart").tap();
  await waitForProgram(page);
  await touch("#screen");
  await screenIs("640x480");
  await page.waitForTimeout(300);
  await touch(key("Digit1"));
  await page.waitForTimeout(1500);
  await saveCanvasOf(page, path.join(out, "3-game-start.png"));
  const before = await page.evaluate(() => document.getElementById("screen").toDataURL());
  // Two fingers at once: turning and thrusting.
  const left = await page.locator(key("Numpad4")).boundingBox();
  const thrust = await page.locator(key("Numpad8")).boundingBox();
  await cdp.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [
    {x: left.x + 20, y: left.y + 20, id: 1}, {x: thrust.x + 20, y: thrust.y + 20, id: 2}]});
  await page.waitForTimeout(600);
  const held = await page.evaluate(() => [...document.querySelectorAll("#touch button.held")]
                                              .map((button) => button.dataset.code));
  await cdp.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
  assert.deepEqual(held.sort(), ["Numpad4", "Numpad8"]);
  await saveCanvasOf(page, path.join(out, "4-game-steered.png"));
  assert.notEqual(await page.evaluate(() => document.getElementById("screen").toDataURL()), before);
  await touch(key("Escape"));
  await page.waitForTimeout(400);
  await saveCanvasOf(page, path.join(out, "5-game-paused.png"));
  await touch("#screen");
  await page.waitForTimeout(400);
  await page.screenshot({path: path.join(out, "6-phone-game.png")});
  const still = await page.evaluate(() => Module.korvanexEnded !== true);
  assert.ok(still, "the game goes on");
});

test("lying on its side the controls sit in the spare space beside the picture", async () => {
  await page.setViewportSize({width: 844, height: 390});
  await page.waitForTimeout(300);
  await page.screenshot({path: path.join(out, "7-phone-landscape.png")});
  const canvas = await page.locator("#screen").boundingBox();
  const steer = await page.locator(key("Numpad4")).boundingBox();
  const fire = await page.locator(key("Space")).boundingBox();
  assert.ok(steer.x + steer.width <= canvas.x, "steering left of the picture");
  assert.ok(fire.x >= canvas.x + canvas.width, "firing right of the picture");
});

test("watching a replay by touch: the turning keys change its speed, a tap pauses", async () => {
  await page.setViewportSize({width: 390, height: 844});
  await Promise.all([page.waitForEvent("load"),
                     page.setInputFiles("#replay-upload", path.join(repoDir, "tests/replays/one-player.kxr"))]);
  await waitForProgram(page);
  const statusIs = (text) => page.waitForFunction(
      (wanted) => document.getElementById("status").textContent === wanted, text, {timeout: 10000});
  await statusIs("Wiederholung 1x");
  await touch(key("Numpad6"));
  await statusIs("Wiederholung 2x");
  await touch(key("Numpad4"));
  await touch(key("Numpad4"));
  await statusIs("Wiederholung 0,5x");
  await touch("#screen");
  await statusIs("Wiederholung 0,5x - Pause");
  await page.screenshot({path: path.join(out, "8-phone-replay-paused.png")});
  await Promise.all([page.waitForEvent("load"), touch(key("Escape"))]);
  await waitForProgram(page);
});

test("no errors on the console", () => {
  assert.deepEqual(consoleErrors, []);
});
