// Drives the browser edition in Debian's headless Chromium through puppeteer-core: one browser
// with a fresh profile, the page from file:// or from a small local server, and probes of the
// picture at logical coordinates through the page's own letterbox.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "../../..");
export const buildDir = process.env.CORVALE_WEB_BUILD || path.join(repoRoot, "build-web");
export const pagePath = path.join(buildDir, "corvale.html");

// ./corvale.sh installs puppeteer-core into the build tree, not into the sources.
const require = createRequire(path.join(buildDir, "browser", "package.json"));
const puppeteer = require("puppeteer-core");

const CHROMIUM = process.env.CORVALE_CHROMIUM || "/usr/bin/chromium";

// A scratch folder named corvale-*, removed by the returned function.
export function scratchDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "corvale-"));
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

// One headless Chromium with WebGL 2 on SwiftShader and a profile of its own. close() also
// removes the profile and any download folder. `args` go to the browser's command line,
// `preferences` into the profile before it starts (what a user would have set in its settings).
export async function launchBrowser({ args = [], preferences = null } = {}) {
  const profile = scratchDir();
  let browser;
  try {
    if (preferences) {
      fs.mkdirSync(path.join(profile.dir, "Default"));
      fs.writeFileSync(path.join(profile.dir, "Default", "Preferences"), JSON.stringify(preferences));
    }
    browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      userDataDir: profile.dir,
      args: [
        "--headless=new",
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--no-sandbox",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        // Frames keep coming while the page is not the focused window of a desktop.
        "--disable-background-timer-throttling",
        "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows",
        "--autoplay-policy=no-user-gesture-required",
        ...args,
      ],
    });
  } catch (e) {
    profile.remove();
    throw e;
  }
  return {
    browser,
    async close() {
      try {
        await browser.close();
      } finally {
        profile.remove();
      }
    },
  };
}

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".csv": "text/csv",
  ".png": "image/png",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
};

// Serves `dir` over http on a free local port, like any static web server would: a folder's
// address serves its index.html. close() stops it at once, open connections included.
export async function serveFolder(dir) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    let file = path.join(dir, path.normalize(rel));
    if (rel.endsWith("/")) file = path.join(file, "index.html");
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: (name) => `http://127.0.0.1:${server.address().port}/${name}`,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}

export const fileUrl = () => pathToFileURL(pagePath).href;

// Opens the page at `url` in a window of width x height CSS pixels and waits until the program
// runs, drawing at full resolution unless told otherwise. The page's errors are collected in
// page.corvaleErrors.
export async function openPage(browser, url, { width = 1024, height = 800, fullResolution = true } = {}) {
  const page = await browser.newPage();
  page.corvaleErrors = [];
  page.on("pageerror", (e) => page.corvaleErrors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") page.corvaleErrors.push(m.text());
  });
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function", {
    timeout: 60000,
  });
  if (fullResolution) await pinResolution(page, 1);
  return page;
}

// Pins how finely the page draws (a fraction of the screen's resolution; 0 lets it adapt to its
// frame time again). The tests that probe single pixels of the picture pin it to 1, so that a
// busy machine's long frames do not soften what they probe.
export async function pinResolution(page, fraction) {
  await page.waitForFunction(
    (f) => {
      try {
        Module._corvale_pin_resolution(f);
        return true;
      } catch {
        return false;  // the program is not running yet
      }
    },
    { timeout: 60000, polling: 50 },
    fraction,
  );
}

// Where logical (x, y) of the 640 x 480 picture lies in the page, through the page's letterbox.
export function logicalToClient(page, x, y) {
  return page.evaluate((lx, ly) => window.corvale.logicalToClient(lx, ly), x, y);
}

// The colour [r, g, b] shown at logical (x, y), read from a screenshot as the viewer sees it.
export async function pixelAt(page, x, y) {
  const p = await logicalToClient(page, x + 0.5, y + 0.5);
  const clip = { x: Math.floor(p.x), y: Math.floor(p.y), width: 1, height: 1 };
  const png = await page.screenshot({ clip, encoding: "base64" });
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(1, 1);
    const g = canvas.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    return Array.from(g.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, png);
}

// Polls the picture at logical (x, y) until `test` accepts its colour; the last colour otherwise.
export async function waitForPixel(page, x, y, test, { timeout = 30000 } = {}) {
  const end = Date.now() + timeout;
  let rgb = await pixelAt(page, x, y);
  while (!test(rgb) && Date.now() < end) {
    await new Promise((r) => setTimeout(r, 100));
    rgb = await pixelAt(page, x, y);
  }
  return rgb;
}

export const isYellow = ([r, g, b]) => r > 200 && g > 200 && b < 80;

// A left click at logical (x, y), held long enough for the 60 Hz update to see it down.
export async function clickLogical(page, x, y) {
  const p = await logicalToClient(page, x + 0.5, y + 0.5);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, 60));
  await page.mouse.up();
}
