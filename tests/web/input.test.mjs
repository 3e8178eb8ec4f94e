// Keys and clicks reach the program as on the desktop, through the letterbox however the window
// is resized, and the keys the browser would take for itself go to the program instead.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  clickLogical,
  fileUrl,
  isYellow,
  launchBrowser,
  openPage,
  waitForPixel,
} from "./support/browser.mjs";

const isBlack = ([r, g, b]) => r + g + b < 30;
const notBlack = (rgb) => !isBlack(rgb);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let chromium;
let page;

before(async () => {
  chromium = await launchBrowser();
  page = await openPage(chromium.browser, fileUrl(), { width: 1000, height: 700 });
});

after(async () => {
  await page?.close();
  await chromium?.close();
});

// Inside the desk at column 0 of the bottom row of the default 5 x 6 grid, and inside the one
// of the second row, in logical pixels.
const BOTTOM_DESK = [95, 420];
const SECOND_ROW_DESK = [95, 190];

test("Enter starts, then clicks switch a desk off and on through every letterbox", async () => {
  assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow)), "the title is not shown");
  await page.keyboard.press("Enter");
  // The edit room: its opening banner holds input for 100 frames, then the desks are plain.
  assert.ok(isBlack(await waitForPixel(page, ...SECOND_ROW_DESK, isBlack, { timeout: 90000 })), "no edit room");
  await sleep(300);
  assert.ok(isBlack(await waitForPixel(page, ...BOTTOM_DESK, isBlack)), "no desk at the bottom row");

  // Tall and narrow: the picture sits in a band across the middle.
  await page.setViewport({ width: 600, height: 900, deviceScaleFactor: 1 });
  await sleep(300);
  await clickLogical(page, ...BOTTOM_DESK);
  assert.ok(notBlack(await waitForPixel(page, ...BOTTOM_DESK, notBlack)), "the click did not switch the desk off");

  // Wide and low, on a screen with twice the pixels: bars left and right.
  await page.setViewport({ width: 1200, height: 500, deviceScaleFactor: 2 });
  await sleep(300);
  await clickLogical(page, ...BOTTOM_DESK);
  assert.ok(isBlack(await waitForPixel(page, ...BOTTOM_DESK, isBlack)), "the click did not switch the desk on");
});

test("the browser's own use of the program's keys is held back", async () => {
  const keys = [["F1"], ["F1"], ["F3"], ["F3"], ["ArrowDown"], ["ArrowUp"], ["Space"], ["Control", "Enter"], ["F11"]];
  await page.evaluate(() => {
    window.heldBack = [];
    // Registered after the program's own listener, so it sees what the program decided.
    window.addEventListener("keydown", (e) => window.heldBack.push([e.code, e.defaultPrevented]));
  });
  for (const combo of keys) {
    for (const k of combo) await page.keyboard.down(k);
    for (const k of [...combo].reverse()) await page.keyboard.up(k);
    await sleep(50);
  }
  const seen = await page.evaluate(() => window.heldBack);
  const notHeld = seen.filter(([, prevented]) => !prevented).map(([code]) => code);
  assert.deepEqual(notHeld, []);
  assert.ok(seen.length >= 10, `only ${seen.length} key presses reached the page`);
  assert.deepEqual(page.corvaleErrors, []);
});
