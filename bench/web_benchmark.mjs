// The web build in headless Chromium: time to the first picture from a local server, and the CPU
// Chromium uses (all its processes, from /proc) while the intro runs and while a game is played,
// by kind of process, and the renderer's main thread (where the game runs) on its own.
// usage: node bench/web_benchmark.mjs [SECONDS]   (after scripts/web.sh and cd tests/web && npm ci)
import fs from "node:fs";

import {launchChromium, startStaticServer} from "../tests/web/support.mjs";

const seconds = Number(process.argv[2] ?? 20);
const ticksPerSecond = 100;  // USER_HZ of /proc/PID/stat

// CPU seconds used so far by Chromium's processes (those started with the profile's folder on
// their command line, and their children), by kind of process.
function chromiumCpuByKind(profile) {
  const kinds = {};
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const commandLine = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8");
      if (!commandLine.includes(profile) && !commandLine.includes("--type=")) continue;
      if (!commandLine.includes(profile) && !isDescendant(entry, profile)) continue;
      const fields = fs.readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ");
      const kind = (commandLine.match(/--type=([a-z-]+)/) ?? [null, "browser"])[1] +
                   ((commandLine.match(/--utility-sub-type=([a-zA-Z.]+)/) ?? [null, ""])[1]
                        ? `:${commandLine.match(/--utility-sub-type=([a-zA-Z.]+)/)[1].split(".").at(-2)}`
                        : "");
      kinds[kind] = (kinds[kind] ?? 0) + (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
    } catch {
      // the process has gone
    }
  }
  return kinds;
}

// CPU seconds of the main threads of Chromium's renderer processes (a thread's id is its
// process's there).
function rendererMainCpuSeconds(profile) {
  let seconds = 0;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const commandLine = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8");
      if (!commandLine.includes("--type=renderer") || !isDescendant(entry, profile)) continue;
      const fields = fs.readFileSync(`/proc/${entry}/task/${entry}/stat`, "utf8").split(") ")[1].split(" ");
      seconds += (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
    } catch {
      // the process has gone
    }
  }
  return seconds;
}

function chromiumCpuSeconds(profile) {
  return Object.values(chromiumCpuByKind(profile)).reduce((a, b) => a + b, 0);
}

function isDescendant(pid, profile) {
  for (let current = pid; current && current !== "1";) {
    try {
      if (fs.readFileSync(`/proc/${current}/cmdline`, "utf8").includes(profile)) return true;
      current = fs.readFileSync(`/proc/${current}/stat`, "utf8").split(") ")[1].split(" ")[1];
    } catch {
      return false;
    }
  }
  return false;
}

async function measure(label, profile, page, action) {
  const metricsBefore = await page.metrics();
  const cpuBefore = chromiumCpuSeconds(profile);
  const mainBefore = rendererMainCpuSeconds(profile);
  const kindsBefore = chromiumCpuByKind(profile);
  const started = Date.now();
  await action();
  const elapsed = (Date.now() - started) / 1000;
  const cpu = chromiumCpuSeconds(profile) - cpuBefore;
  const main = rendererMainCpuSeconds(profile) - mainBefore;
  const kindsAfter = chromiumCpuByKind(profile);
  const byKind = Object.keys(kindsAfter).map((kind) =>
      `${kind} ${(100 * (kindsAfter[kind] - (kindsBefore[kind] ?? 0)) / elapsed).toFixed(1)}`);
  const metricsAfter = await page.metrics();
  const task = metricsAfter.TaskDuration - metricsBefore.TaskDuration;
  console.log(`${label}: Chromium's processes ${(100 * cpu / elapsed).toFixed(1)} % of a core, ` +
              `the renderer's main thread ${(100 * main / elapsed).toFixed(1)} % (busy with ` +
              `tasks ${(100 * task / elapsed).toFixed(1)} % by the timeline) ` +
              `(${elapsed.toFixed(1)} s; % by process: ${byKind.join(", ")})`);
}

const server = await startStaticServer();
const browser = await launchChromium();
try {
  const page = browser.context.pages()[0] ?? await browser.context.newPage();
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send("Performance.enable");
  page.metrics = async () => Object.fromEntries(
      (await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const firstPictures = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto(server.url);
    await page.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined);
    firstPictures.push(await page.evaluate(() => Module.korvanexFirstPicture));
  }
  console.log(`first picture after navigation: ${firstPictures.map((t) => t.toFixed(0)).join(", ")} ms`);
  const profile = browser.profile;
  // The page's start (compiling the game) settles first.
  await page.waitForTimeout(3000);
  await measure("intro", profile, page, () => page.waitForTimeout(seconds * 1000 / 2));
  await page.keyboard.press("Space");
  await page.waitForTimeout(1000);
  await page.keyboard.press("KeyT");  // sound on
  await page.keyboard.press("Space");
  await page.waitForTimeout(1000);
  const keys = ["Numpad4", "Numpad6", "Numpad8", "Space", "Space", "Digit1", "Digit3", "KeyC"];
  const play = async () => {
    const end = Date.now() + seconds * 1000;
    for (let i = 0; Date.now() < end; ++i) {
      const key = keys[i % keys.length];
      await page.keyboard.down(key);
      await page.waitForTimeout(120);
      await page.keyboard.up(key);
      await page.waitForTimeout(80);
    }
  };
  // The page's game box is 1280 x 960 (twice the picture); then 1472 x 1104, 2.3 times, where
  // the picture is scaled into a canvas of that size.
  // The first seconds of a game the browser still compiles the game's busy code again, optimised,
  // on threads of its own; played before measuring.
  await play();
  await measure("playing at 2x (sound on, keys pressed)", profile, page, play);
  await page.setViewportSize({width: 1472, height: 1144});
  await page.waitForTimeout(500);
  await measure("playing at 2.3x (sound on, keys pressed)", profile, page, play);
} finally {
  await browser.close();
}

// The intro on a phone's screen, without a touch screen and with one whose touch controls are
// shown and untouched: their cost is the difference (they run nothing until a finger comes).
try {
  for (const hasTouch of [false, true]) {
    const phone = await launchChromium({viewport: {width: 390, height: 844}, hasTouch,
                                        isMobile: true, deviceScaleFactor: 2});
    try {
      const page = phone.context.pages()[0] ?? await phone.context.newPage();
      const cdp = await phone.context.newCDPSession(page);
      await cdp.send("Performance.enable");
      page.metrics = async () => Object.fromEntries(
          (await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
      await page.goto(server.url);
      await page.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined);
      const buttons = await page.evaluate(() => document.querySelectorAll("#touch button").length);
      await page.waitForTimeout(3000);
      await measure(`intro on a phone's screen, ${buttons} touch keys shown`, phone.profile, page,
                    () => page.waitForTimeout(seconds * 1000 / 2));
    } finally {
      await phone.close();
    }
  }
} finally {
  server.stop();
}
