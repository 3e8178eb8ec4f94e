// A tablet at the front of the class, by touch alone: the lottery to the finished chart, two desks
// traded by tapping them, the chart saved, the trade taken back with the bar's 元に戻す and the
// chart saved again under the next number.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  fileUrl,
  isYellow,
  launchBrowser,
  logicalToClient,
  openPage,
  pixelAt,
  scratchDir,
} from "./support/browser.mjs";
import { anyPixel, sleep, until as untilWithin } from "./support/game.mjs";

// A whole game by touch on a busy machine: each wait is generous.
const until = (what, probe) => untilWithin(what, probe, 120000);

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

async function tap(page, x, y) {
  const p = await logicalToClient(page, x + 0.5, y + 0.5);
  await page.touchscreen.tap(p.x, p.y);
}

// Whether any pixel of the logical rectangle [x0, x1) x [y0, y1) passes `test`.
// The chart's cells, front row first, without the byte-order mark and the leading comma.
function readChart(file) {
  const text = fs.readFileSync(path.join(downloads.dir, file), "utf8").replace(/^\uFEFF/, "");
  return text.slice(0, -1).split("\n").map((line) => line.slice(1).split(","));
}

async function download(before) {
  return until("a download", () => {
    const added = fs.readdirSync(downloads.dir).filter((f) => f.endsWith(".csv") && !before.includes(f));
    return added.length ? added[0] : null;
  });
}

test("tap, tap, save, the bar's undo, save: two charts that differ in the two tapped desks", async () => {
  const page = await openPage(chromium.browser, fileUrl(), { width: 640, height: 520 });
  try {
    // A touch screen: the page loads again with touch events on.
    await page.setViewport({ width: 640, height: 520, deviceScaleFactor: 1, hasTouch: true });
    await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 60000 });
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads.dir });
    const isRed = ([r, g, b]) => r > 110 && g < 50 && b < 50;  // the list's bar, dimmed under its panel
    const isDark = ([r, g, b]) => r + g + b < 60;
    const isGreen = ([r, g, b]) => g > 180 && g > r + 40 && b < 120;

    // はじめる, then 次へ once the edit room's banner has passed, then the red bar of the list
    // (3年2組.csv: thirty students for the thirty desks).
    await until("the title", async () => isYellow(await pixelAt(page, 320, 351)));
    await tap(page, 320, 380);
    await until("the edit room", () => anyPixel(page, 440, 12, 620, 32, isYellow));
    await until("the roster list", async () => {
      await tap(page, 540, 453);
      await sleep(700);
      return isRed(await pixelAt(page, 130, 255));
    });
    await tap(page, 130, 255);
    // 全連ガチャ, once the draw room's banner lets it be pressed, reveals everyone; it is tapped
    // only while shown, since 最初から takes its place on the finished chart.
    // csvで保存 takes the place of 一連ガチャ (最初から, under the finger, is lit).
    const finished = async () => isDark(await pixelAt(page, 135, 453));
    // The green zigzag of 一連ガチャ, beside it: 全連ガチャ's turns pink under the finger.
    const pullShown = () => anyPixel(page, 100, 440, 135, 466, isGreen);
    await until("the finished chart", async () => {
      if (await finished()) return true;
      if (await pullShown()) await tap(page, 440, 453);
      await sleep(1000);
      return false;
    }, 240000);
    await sleep(500);

    // The front-left desk and the one diagonally behind it trade students.
    await tap(page, 95, 88);
    await sleep(300);
    await tap(page, 185, 164);
    await sleep(800);
    let seen = fs.readdirSync(downloads.dir);
    await tap(page, 200, 453);  // csvで保存
    const traded = await download(seen);
    assert.equal(traded, "1_output.csv");

    await page.tap("#undo");
    await sleep(800);
    seen = fs.readdirSync(downloads.dir);
    await tap(page, 200, 453);
    const drawn = await download(seen);
    assert.equal(drawn, "2_output.csv");

    const a = readChart(traded), b = readChart(drawn);
    assert.equal(a.length, 5);
    for (let r = 0; r < 5; r++) {
      for (let c = 0; c < 6; c++) {
        if (r === 0 && c === 0) assert.equal(a[r][c], b[1][1]);
        else if (r === 1 && c === 1) assert.equal(a[r][c], b[0][0]);
        else assert.equal(a[r][c], b[r][c], `desk ${r},${c}`);
      }
    }
    assert.notEqual(a[0][0], a[1][1]);
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});
