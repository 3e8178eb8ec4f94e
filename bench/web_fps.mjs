// Frames the page presents a second on every screen, in headless Chromium on SwiftShader, with
// the page's own loop and its adaptive resolution at work; against a page that only clears a
// full-window canvas each frame (the browser's own cost, which no page can beat). Then the time
// from opening the page to the title on the screen: the single file from file://, the installed
// site on its first and second visit.
//   node bench/web_fps.mjs [WxH] [frames|start]   (default 1920x1080, both parts)
import path from "node:path";
import { pathToFileURL } from "node:url";

import { buildDir, launchBrowser, logicalToClient, pixelAt, repoRoot, serveFolder } from "../tests/web/support/browser.mjs";
import { anyPixel, press, sleep, until } from "../tests/web/support/game.mjs";

const [width, height] = (process.argv[2] || "1920x1080").split("x").map(Number);
const SECONDS = 10;

// Counts the browser's animation frames from the page's start, with the page's drawing
// resolution at each (1 where the page has none).
function countFrames() {
  window.benchFrames = [];
  const tick = (t) => {
    requestAnimationFrame(tick);
    let f = 1;
    try {
      f = Module._corvale_resolution();
    } catch {
      // no program, or not running yet
    }
    window.benchFrames.push([t, f]);
  };
  requestAnimationFrame(tick);
}

async function measure(page, name) {
  const t0 = await page.evaluate(() => performance.now());
  await sleep(SECONDS * 1000);
  const frames = await page.evaluate((from) => {
    const all = window.benchFrames.filter(([t]) => t >= from);
    window.benchFrames = [];
    return all;
  }, t0);
  const span = (frames[frames.length - 1][0] - frames[0][0]) / 1000;
  const fps = (frames.length - 1) / span;
  const fractions = frames.map(([, f]) => f);
  const low = Math.min(...fractions);
  const mean = fractions.reduce((a, b) => a + b, 0) / fractions.length;
  console.log(`| ${name.padEnd(20)} | ${fps.toFixed(1).padStart(5)} | ${mean.toFixed(2)} | ${low.toFixed(2)} |`);
  return fps;
}

async function openCounting(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(url, { waitUntil: "load" });
  return page;
}

const isYellow = ([r, g, b]) => r > 200 && g > 200 && b < 80;
const isRed = ([r, g, b]) => r > 150 && g < 60 && b < 60;
const isOrange = ([r, g, b]) => r > 200 && g > 70 && g < 170 && b < 80;
const isGreen = ([r, g, b]) => g > 180 && g > r + 40 && b < 120;

async function frameRates(browser) {
  console.log(`Frames a second over ${SECONDS} s in headless Chromium at ${width} x ${height} (drawing resolution: mean, lowest)`);
  console.log("| screen | frames/s | resolution | lowest |");
  console.log("|---|---|---|---|");
  const emptyUrl = pathToFileURL(path.join(repoRoot, "bench/empty_page.html")).href;
  const empty = await openCounting(browser, emptyUrl);
  await sleep(1000);
  await measure(empty, "empty page (clear)");
  await empty.close();
  // The same with the drawing buffer of the page's floor at this size (640 x 480 logical pixels
  // across the picture's height or width): what the browser's scaling and compositing alone cost
  // the page once it draws with the fewest pixels it may.
  const floor = Math.max(640 / width, 480 / height);
  const small = await openCounting(browser, `${emptyUrl}?fraction=${floor}`);
  await sleep(1000);
  await measure(small, `empty page at ${floor.toFixed(2)}`);
  await small.close();

  const page = await openCounting(browser, pathToFileURL(path.join(buildDir, "corvale.html")).href);
  await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function", { timeout: 60000 });
  await until("the title", async () => isYellow(await pixelAt(page, 320, 351)));
  await measure(page, "title");
  await press(page, "Enter");
  await until("the edit room", () => anyPixel(page, 440, 12, 620, 32, isYellow));
  await measure(page, "edit room 5 × 6");
  await press(page, "Enter");
  await until("the roster list", () => anyPixel(page, 100, 240, 200, 270, isRed));
  await measure(page, "roster list");
  await press(page, "Enter");
  const pullShown = async () => isOrange(await pixelAt(page, 140, 453)) && anyPixel(page, 100, 440, 135, 466, isGreen);
  await until("the draw room", pullShown);
  await measure(page, "draw room idle");
  // One pull: its reveal (the name's slide, the ball, the flash, the wedge) is what the class
  // watches; measured from the pull on.
  await until("the pull", async () => {
    await press(page, "Enter");
    await sleep(300);
    return !(await pullShown());
  });
  await measure(page, "reveal");
  await until("the confirmed reveal", async () => {
    const p = await logicalToClient(page, 320.5, 40.5);
    await page.mouse.click(p.x, p.y, { delay: 60 });
    await sleep(300);
    return pullShown();
  }, 120000);
  await page.keyboard.down("Control");
  await press(page, "Enter");
  await page.keyboard.up("Control");
  await measure(page, "reveal-all");
  await measure(page, "finished chart");
  await page.close();
}

// From opening the page to its first frame, which holds the title.
async function firstPicture(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: "load" });
  const ms = await page.evaluate(async () => {
    for (;;) {
      const [mark] = performance.getEntriesByName("corvale-first-frame");
      if (mark) return mark.startTime;
      await new Promise((r) => setTimeout(r, 20));
    }
  });
  await page.close();
  return ms;
}

async function startTimes() {
  console.log("");
  console.log(`Time from opening the page to the title on the screen at ${width} x ${height}, ms (median of 3)`);
  console.log("| page | first visit | second visit |");
  console.log("|---|---|---|");
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const server = await serveFolder(path.join(buildDir, "site"));
  try {
    const rows = { "single file (file://)": [[], []], "site": [[], []] };
    for (let run = 0; run < 3; run++) {
      // A fresh profile for each run: the first visit is a first visit.
      const chromium = await launchBrowser();
      try {
        const file = pathToFileURL(path.join(buildDir, "corvale.html")).href;
        rows["single file (file://)"][0].push(await firstPicture(chromium.browser, file));
        rows["single file (file://)"][1].push(await firstPicture(chromium.browser, file));
        rows.site[0].push(await firstPicture(chromium.browser, server.url("")));
        // The site's worker keeps it from the first visit on.
        const page = await chromium.browser.newPage();
        await page.goto(server.url(""));
        await page.waitForFunction(async () => !!(await navigator.serviceWorker.ready).active, { timeout: 60000 });
        await page.close();
        rows.site[1].push(await firstPicture(chromium.browser, server.url("")));
      } finally {
        await chromium.close();
      }
    }
    for (const [name, [first, second]] of Object.entries(rows)) {
      console.log(`| ${name} | ${median(first).toFixed(0)} | ${median(second).toFixed(0)} |`);
    }
  } finally {
    await server.close();
  }
}

const part = process.argv[3];
if (part !== "start") {
  const chromium = await launchBrowser();
  try {
    await frameRates(chromium.browser);
  } finally {
    await chromium.close();
  }
}
if (part !== "frames") await startTimes();
