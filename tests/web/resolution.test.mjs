// The page draws more coarsely while its frames run long and goes back to full sharpness when
// they do not; at any fineness the picture keeps its place on the page and clicks land where
// they did, and it never has fewer device pixels than the 640 x 480 logical picture.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { clickLogical, fileUrl, launchBrowser, logicalToClient, openPage, pinResolution, pixelAt } from "./support/browser.mjs";
import { anyPixel, press, sleep, until } from "./support/game.mjs";

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

function drawing(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, fraction: Module._corvale_resolution() };
  });
}

const isYellow = ([r, g, b]) => r > 200 && g > 200 && b < 80;
const isGray = ([r, g, b]) => Math.abs(r - g) < 12 && Math.abs(g - b) < 12 && r > 120 && r < 200;

test("at the lowest fineness the picture keeps its place and its clicks, with 640 x 480 pixels at least", async () => {
  const page = await openPage(chromium.browser, fileUrl(), { width: 1920, height: 1080 });
  try {
    const full = await drawing(page);
    assert.equal(full.w, Math.round(full.cssW));
    assert.equal(full.h, Math.round(full.cssH));
    const corners = async () => [await logicalToClient(page, 0, 0), await logicalToClient(page, 640, 480)];
    const placed = await corners();

    await pinResolution(page, 0.1);  // below the floor: held at it
    const low = await until("the lower fineness", async () => {
      const d = await drawing(page);
      return d.w < full.w ? d : null;
    });
    assert.ok(low.h < full.h, `${low.w} x ${low.h}`);
    assert.ok(Math.min(low.w / 640, low.h / 480) >= 0.999, `the picture has ${low.w} x ${low.h} pixels to fill`);
    assert.ok(Math.min(low.w / 640, low.h / 480) < 1.01, "and no more than it needs at the lowest");
    const moved = await corners();
    for (let i = 0; i < 2; i++) {
      assert.ok(Math.abs(moved[i].x - placed[i].x) <= 1.5 && Math.abs(moved[i].y - placed[i].y) <= 1.5,
        `corner ${i} moved from ${JSON.stringify(placed[i])} to ${JSON.stringify(moved[i])}`);
    }

    // A whole step at the low fineness: start, then a click switches the front row's first desk off.
    assert.ok(isYellow(await pixelAt(page, 320, 351)), "the start button");
    await press(page, "Enter");
    await until("the edit room", () => anyPixel(page, 440, 12, 620, 32, isYellow), 90000);
    await sleep(300);
    await clickLogical(page, 95, 88);
    await until("the desk off", async () => isGray(await pixelAt(page, 60, 120)));
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});

// Coming back up depends on how busy the machine is; the governor's own test covers it.
test("long frames lower the fineness down to the floor", async () => {
  const page = await openPage(chromium.browser, fileUrl(), { width: 800, height: 600, fullResolution: false });
  try {
    // Every frame made 40 ms long by the page itself, as a slow renderer would.
    await page.evaluate(() => {
      window.slowFrames = true;
      const burn = () => {
        const t = performance.now();
        while (performance.now() - t < 40) {}
        if (window.slowFrames) requestAnimationFrame(burn);
      };
      requestAnimationFrame(burn);
    });
    await until("a lower fineness", async () => (await drawing(page)).fraction < 1, 30000);
    const lowest = await until("the floor", async () => {
      const d = await drawing(page);
      return Math.min(d.w / 640, d.h / 480) < 1.01 ? d : null;
    }, 60000);
    assert.ok(lowest.fraction < 1);
    assert.ok(Math.min(lowest.w / 640, lowest.h / 480) >= 0.999, `${lowest.w} x ${lowest.h}`);
    await page.evaluate(() => { window.slowFrames = false; });
  } finally {
    await page.close();
  }
});
