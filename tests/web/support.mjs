// What the browser tests share: the native runner, a static server, Chromium, PNG files.
import {spawn, spawnSync} from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import {fileURLToPath} from "node:url";

export const repoDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const siteDir = path.resolve(process.env.KORVANEX_WEB_SITE_DIR ?? path.join(repoDir, "build/web"));
export const nodeRunner = path.resolve(process.env.KORVANEX_NODE_RUNNER ??
                                       path.join(repoDir, "build/web-build/src/web/korvanex-headless.js"));
export const nativeRunner = path.resolve(process.env.KORVANEX_HEADLESS ??
                                         path.join(repoDir, "build/test/korvanex-headless"));
export const outputDir = path.resolve(process.env.KORVANEX_WEB_TEST_OUTPUT ??
                                      path.join(repoDir, "build/web-test"));

// Runs a headless runner (the native binary, or the Node.js one when `node` is set); answers its
// exit status and what it wrote to standard error.
export function runRunner(args, {node = false, cwd} = {}) {
  const command = node ? process.execPath : nativeRunner;
  const fullArgs = node ? [nodeRunner, ...args] : args;
  const result = spawnSync(command, fullArgs, {cwd, encoding: "utf8", timeout: 600000});
  if (result.error) throw result.error;
  return {status: result.status, stderr: result.stderr};
}

// The same, without blocking, so that several runs can go at once; also answers standard output.
export function runRunnerAsync(args, {node = false, cwd} = {}) {
  const command = node ? process.execPath : nativeRunner;
  const fullArgs = node ? [nodeRunner, ...args] : args;
  return new Promise((resolve, reject) => {
    const child = spawn(command, fullArgs, {cwd, stdio: ["ignore", "pipe", "pipe"], timeout: 600000});
    let stdout = "";
    let stderr = "";
    child.stdout.setEncoding("utf8").on("data", (text) => { stdout += text; });
    child.stderr.setEncoding("utf8").on("data", (text) => { stderr += text; });
    child.on("error", reject);
    child.on("close", (status) => resolve({status, stdout, stderr}));
  });
}

export function freshFolder(name) {
  const folder = path.join(outputDir, name);
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  return folder;
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Python's own static server on the site folder, as a player would start it.
export async function startStaticServer() {
  const port = await freePort();
  const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1",
                                   "--directory", siteDir], {stdio: ["ignore", "ignore", "pipe"]});
  const url = `http://127.0.0.1:${port}/`;
  for (let attempt = 0; attempt < 100; ++attempt) {
    try {
      const response = await fetch(url);
      if (response.ok) return {url, stop: () => server.kill()};
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  server.kill();
  throw new Error("the static server did not start");
}

// Debian's Chromium, headless, on a new empty profile, kept off this machine's closed network;
// `device` may give a phone's viewport and touch screen (Playwright's viewport, hasTouch, isMobile).
export async function launchChromium(device = {}) {
  const {chromium} = await import("playwright-core");
  const executablePath = process.env.KORVANEX_CHROMIUM ?? findOnPath("chromium") ?? "/usr/bin/chromium";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "korvanex-chromium-"));
  const asRoot = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    // Chromium's sandbox cannot run as root; for everyone else it stays on.
    chromiumSandbox: !asRoot,
    acceptDownloads: true,
    // The game box below the page's bar is 1280 x 960: the picture twice its size.
    viewport: {width: 1280, height: 1000},
    ...device,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync",
           "--autoplay-policy=user-gesture-required"],
  });
  return {
    context,
    profile,
    close: async () => {
      await context.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

function findOnPath(name) {
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(folder, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

// The static server and Chromium with its first page, whose console errors and uncaught
// exceptions go into `errors`; `closeBrowserPage` ends both.
export async function openBrowserPage(errors, device = {}) {
  const server = await startStaticServer();
  const browser = await launchChromium(device);
  const page = browser.context.pages()[0] ?? await browser.context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  return {server, browser, page};
}

export async function closeBrowserPage({server, browser}) {
  await browser?.close();
  server?.stop();
}

// Decodes the runner's PNG pictures (8-bit RGB or RGBA, not interlaced) into RGBA bytes.
export function readPng(file) {
  const data = fs.readFileSync(file);
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const chunks = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString("latin1", offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error(`${file}: unsupported PNG`);
      channels = {2: 3, 6: 4}[body[9]];
      if (!channels) throw new Error(`${file}: unsupported PNG colour type`);
    } else if (type === "IDAT") {
      chunks.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[y * stride + x] = value & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = rows[i * channels];
    rgba[i * 4 + 1] = rows[i * channels + 1];
    rgba[i * 4 + 2] = rows[i * channels + 2];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return {width, height, rgba};
}

// The page has mounted the store and the program is running (or has ended).
export async function waitForProgram(page) {
  await page.waitForFunction(() => window.Module && Module.korvanexFirstPicture !== undefined,
                             null, {timeout: 15000});
}

export async function waitForProgramEnd(page) {
  await page.waitForFunction(() => Module.korvanexEnded === true, null, {timeout: 20000});
}

// The store file's bytes in the page's file system, or null when there is none.
export async function pageStoreBytes(page) {
  return page.evaluate(() => {
    try {
      return Array.from(Module.FS.readFile(Module.storeFile));
    } catch {
      return null;
    }
  });
}

// Today as the page sees it, for the native runs that must write the same dates.
export async function pageDate(page) {
  return page.evaluate(() => {
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
  });
}

// What "Highscores sichern" downloads, as bytes.
export async function downloadedStore(page, file) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  await download.saveAs(file);
  return {name: download.suggestedFilename(), bytes: Array.from(fs.readFileSync(file))};
}

// The canvas as a PNG file, to look at.
export async function saveCanvasOf(page, file) {
  const url = await page.evaluate(() => document.getElementById("screen").toDataURL("image/png"));
  fs.writeFileSync(file, Buffer.from(url.split(",")[1], "base64"));
}
