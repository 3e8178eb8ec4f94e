// A tablet, touch only (1180 x 820 CSS pixels at twice the pixels): every tap counts, also one
// whose start and end reach the page within one frame, and one made the moment the title shows,
// while the rest of the program (sound, images) is still being made.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { fileUrl, isYellow, launchBrowser, logicalToClient, pinResolution, pixelAt } from "./support/browser.mjs";
import { anyPixel, sleep, until } from "./support/game.mjs";

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

const TABLET = { width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

async function openTablet() {
  const page = await chromium.browser.newPage();
  page.corvaleErrors = [];
  page.on("pageerror", (e) => page.corvaleErrors.push(String(e)));
  await page.setViewport(TABLET);
  await page.goto(fileUrl(), { waitUntil: "load" });
  await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function", {
    timeout: 60000,
  });
  await pinResolution(page, 1);
  return page;
}

// Start and end of one touch dispatched in one task of the page: no frame can come between.
function tapInOneTask(page, x, y) {
  return page.evaluate((cx, cy) => {
    const canvas = document.getElementById("canvas");
    const touch = new Touch({ identifier: 1, target: canvas, clientX: cx, clientY: cy });
    const send = (type, touches, changed) =>
      canvas.dispatchEvent(new TouchEvent(type, { touches, targetTouches: touches, changedTouches: changed, bubbles: true, cancelable: true }));
    send("touchstart", [touch], [touch]);
    send("touchend", [], [touch]);
  }, x, y);
}

// A tap as the touch screen gives it: start, then end.
async function tapByScreen(page, x, y) {
  const cdp = await page.createCDPSession();
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

const inEditRoom = (page) => anyPixel(page, 440, 12, 620, 32, isYellow);
// The tap's effect: the edit room, whose hint shows once its opening banner has slid past (a
// while on a busy machine). The start button's colour tells nothing: a finger on it lights it.
function started(page) {
  return until("the edit room", () => inEditRoom(page), 150000);
}

for (const [how, tap] of [
  ["start and end within one frame", tapInOneTask],
  ["from the touch screen", tapByScreen],
]) {
  test(`the first tap on the start button, the moment the title shows, starts: ${how}`, async () => {
    const page = await openTablet();
    try {
      await until("the title", async () => isYellow(await pixelAt(page, 320, 351)), 90000);
      const at = await logicalToClient(page, 320, 380);
      await tap(page, at.x, at.y);
      await started(page);
      assert.deepEqual(page.corvaleErrors, []);
    } finally {
      await page.close();
    }
  });
}

test("a tap on a desk switches it off and on again, each tap once", async () => {
  const page = await openTablet();
  try {
    await until("the title", async () => isYellow(await pixelAt(page, 320, 351)), 90000);
    const start = await logicalToClient(page, 320, 380);
    await tapInOneTask(page, start.x, start.y);
    await started(page);
    await sleep(500);
    // The front row's leftmost desk of the 5 x 6 grid (x 50..140, y 50..126) turns grey when off.
    const isGray = ([r, g, b]) => Math.abs(r - g) < 12 && Math.abs(g - b) < 12 && r > 120 && r < 200;
    const desk = await logicalToClient(page, 95, 88);
    await tapInOneTask(page, desk.x, desk.y);
    await until("the desk off", async () => isGray(await pixelAt(page, 60, 120)), 60000);
    await tapByScreen(page, desk.x, desk.y);
    await until("the desk on", async () => !isGray(await pixelAt(page, 60, 120)), 60000);
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});
