// The whole lottery in the browser with keys and clicks, ending in the downloaded chart: a desk
// switched off after the window was resized, a roster chosen, one pull confirmed, reveal-all,
// the long Enter that saves. Also mute (F3) on the way, and the print view of the saved chart.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  clickLogical,
  fileUrl,
  isYellow,
  launchBrowser,
  logicalToClient,
  openPage,
  pixelAt,
  repoRoot,
  scratchDir,
  waitForPixel,
} from "./support/browser.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let chromium;
let downloads;

before(async () => {
  chromium = await launchBrowser();
  downloads = scratchDir();
});

after(async () => {
  await chromium?.close();
  downloads?.remove();
});

// The rosters the page starts with, as the game reads them: lines without the byte-order mark
// and CR.
function rosterNames(file) {
  const text = fs.readFileSync(path.join(repoRoot, "classroom", "data", file), "utf8").replace(/^\uFEFF/, "");
  const lines = text.split("\n").map((l) => l.replace(/\r$/, ""));
  if (lines[lines.length - 1] === "") lines.pop();
  return lines;
}

async function press(page, key, holdMs = 60) {
  await page.keyboard.down(key);
  await sleep(holdMs);
  await page.keyboard.up(key);
}

function audio(page) {
  return page.evaluate(() => globalThis.corvaleAudio.state());
}

// Polls `probe` until it returns something truthy.
async function until(what, probe, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function newDownload(dir, before) {
  return until("the chart download", () => {
    const done = fs.readdirSync(dir).filter((f) => f.endsWith(".csv") && !before.includes(f));
    return done.length ? done : null;
  });
}

// Whether any pixel of the logical rectangle [x0, x1) x [y0, y1) passes `test`: for texts, whose
// strokes no single probe is sure to hit.
async function anyPixel(page, x0, y0, x1, y1, test) {
  const a = await logicalToClient(page, x0, y0);
  const b = await logicalToClient(page, x1, y1);
  const clip = { x: Math.floor(a.x), y: Math.floor(a.y), width: Math.ceil(b.x - a.x), height: Math.ceil(b.y - a.y) };
  const png = await page.screenshot({ clip, encoding: "base64" });
  const pixels = await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    return Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data);
  }, png);
  for (let i = 0; i < pixels.length; i += 4) {
    if (test([pixels[i], pixels[i + 1], pixels[i + 2]])) return true;
  }
  return false;
}

const isGray = ([r, g, b]) => Math.abs(r - g) < 12 && Math.abs(g - b) < 12 && r > 120 && r < 200;
const isRed = ([r, g, b]) => r > 150 && g < 60 && b < 60;
const isOrange = ([r, g, b]) => r > 200 && g > 70 && g < 170 && b < 80;

test("keys and clicks take a roster to a downloaded chart of the desktop's form", async () => {
  const page = await openPage(chromium.browser, fileUrl(), { width: 640, height: 520 });
  try {
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads.dir });
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow)), "title shown");

    await press(page, "Enter");
    // The music waited for this first key.
    await until("the music", async () => (await audio(page)).music?.sounding);
    // The edit room's hint shows once its banner has slid past and the input is free.
    await until("the edit room", () => anyPixel(page, 440, 12, 620, 32, isYellow));
    await press(page, "F3");
    await until("mute", async () => (await audio(page)).music.volume === 0);
    await sleep(1000);  // the key seen up before it goes down again
    await press(page, "F3");
    await until("unmute", async () => (await audio(page)).music.volume === 1);

    // A tall window letterboxes the picture above and below; the click must still land on the
    // front row's leftmost desk (5 x 6 grid: x 50..140, y 50..126), which turns grey.
    await page.setViewport({ width: 480, height: 800, deviceScaleFactor: 1 });
    await until("the new size", async () => (await logicalToClient(page, 0, 0)).y > 100);
    await clickLogical(page, 95, 88);
    assert.ok(isGray(await waitForPixel(page, 60, 120, isGray)), "the desk is switched off");

    // The roster list opens on 3年2組.csv; one row down is げんきクラブ.txt: 12 names for 29
    // desks, so the chart shows empty desks as Ｎｉｌ too.
    await press(page, "Enter");
    await waitForPixel(page, 130, 255, isRed);
    await press(page, "ArrowDown");
    await sleep(1000);
    await press(page, "Enter");

    // The pull buttons show whenever a pull can be made. Enter is masked while the draw room's
    // banner slides; the buttons vanish once the pull has started.
    // The green zigzag at the button's left end: the fire behind is orange like the button.
    const isGreen = ([r, g, b]) => g > 180 && g > r + 40 && b < 120;
    const pullShown = async () => isOrange(await pixelAt(page, 140, 453)) &&
      anyPixel(page, 100, 440, 135, 466, isGreen);
    await until("the draw room", pullShown, 60000);
    await until("the pull", async () => {
      await press(page, "Enter");
      await sleep(500);
      return !(await pullShown());
    });
    // Clicks do nothing until the reveal has ended; then one confirms it and the buttons return.
    await until("the confirmed reveal", async () => {
      await clickLogical(page, 320, 40);
      await sleep(500);
      return pullShown();
    }, 180000);

    // Ctrl+Enter reveals everyone left.
    await page.keyboard.down("Control");
    await press(page, "Enter");
    await page.keyboard.up("Control");
    // The finished chart shows the dark save and restart buttons where the pull buttons were.
    const isDark = ([r, g, b]) => r + g + b < 60;
    await until("the finished chart", async () => isDark(await pixelAt(page, 135, 453)) &&
      isDark(await pixelAt(page, 375, 453)), 180000);

    const before = fs.readdirSync(downloads.dir);
    await press(page, "Enter", 6000);  // held for 100 ticks, however slowly the frames come
    const [name] = await newDownload(downloads.dir, before);
    assert.equal(name, "1_output.csv");
    const bytes = fs.readFileSync(path.join(downloads.dir, name));

    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], "byte-order mark");
    assert.ok(!bytes.includes(0x0d), "no CR");
    const text = bytes.subarray(3).toString("utf8");
    assert.ok(text.endsWith("\n"));
    const rows = text.slice(0, -1).split("\n").map((line) => {
      assert.ok(line.startsWith(","), `line ${JSON.stringify(line)} starts with a comma`);
      return line.slice(1).split(",");
    });
    assert.equal(rows.length, 5);
    for (const row of rows) assert.equal(row.length, 6);
    assert.equal(rows[0][0], " ", "the switched-off desk");
    const seated = rows.flat().filter((cell) => cell !== " " && cell !== "Ｎｉｌ");
    assert.deepEqual([...seated].sort(), rosterNames("げんきクラブ.txt").sort(), "every name once");
    assert.equal(rows.flat().filter((cell) => cell === "Ｎｉｌ").length, 29 - 12);

    // The bar's print button opens the chart's two sheets in a window of their own; printed to
    // PDF there, they hold every name and both titles on A4 landscape.
    // The browser's print dialog stands in for the printer; here the test prints instead.
    await page.evaluate(() => {
      const open = window.open;
      window.open = (...args) => {
        const view = open.apply(window, args);
        if (view) view.print = () => { window.corvalePrinted = true; };
        return view;
      };
    });
    const opened = new Promise((resolve) => chromium.browser.once("targetcreated", resolve));
    await page.click("#print-chart");
    const view = await (await opened).page();
    await until("the print dialog", () => page.evaluate(() => window.corvalePrinted));
    const pdfPath = path.join(downloads.dir, "print.pdf");
    await view.pdf({ path: pdfPath, preferCSSPageSize: true, printBackground: true });
    await view.close();
    const info = execFileSync("pdfinfo", [pdfPath], { encoding: "utf8" });
    assert.match(info, /^Pages:\s+2$/m);
    const [, w, h] = info.match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m);
    assert.ok(Math.abs(w - 841.89) < 2 && Math.abs(h - 595.28) < 2, `A4 landscape: ${w} x ${h}`);
    const printed = execFileSync("pdftotext", ["-layout", pdfPath, "-"], { encoding: "utf8" });
    for (const words of ["生徒から見た座席表", "教卓から見た座席表", "げんきクラブ", ...seated]) {
      assert.ok(printed.includes(words), `${words} printed`);
    }
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});
