// A lottery played by keys from the title to the saved chart, for the tests that need a whole
// game as the setting of something else (the site offline).
import fs from "node:fs";

import { isYellow, logicalToClient, pixelAt, waitForPixel } from "./browser.mjs";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function press(page, key, holdMs = 60) {
  await page.keyboard.down(key);
  await sleep(holdMs);
  await page.keyboard.up(key);
}

// Polls `probe` until it returns something truthy.
export async function until(what, probe, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// Whether any pixel of the logical rectangle [x0, x1) x [y0, y1) passes `test`.
export async function anyPixel(page, x0, y0, x1, y1, test) {
  const a = await logicalToClient(page, x0, y0);
  const b = await logicalToClient(page, x1, y1);
  const clip = { x: Math.floor(a.x), y: Math.floor(a.y), width: Math.ceil(b.x - a.x), height: Math.ceil(b.y - a.y) };
  const png = await page.screenshot({ clip, encoding: "base64" });
  return page.evaluate(async (b64, testSource) => {
    const pass = eval(testSource);
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    const px = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    for (let i = 0; i < px.length; i += 4) if (pass([px[i], px[i + 1], px[i + 2]])) return true;
    return false;
  }, png, test.toString());
}

const isRed = ([r, g, b]) => r > 150 && g < 60 && b < 60;
const isOrange = ([r, g, b]) => r > 200 && g > 70 && g < 170 && b < 80;
const isGreen = ([r, g, b]) => g > 180 && g > r + 40 && b < 120;
const isDark = ([r, g, b]) => r + g + b < 60;

// From the title: the default grid, the first roster, everyone revealed at once (Ctrl+Enter),
// the long Enter that saves. Resolves with the downloaded chart's name and bytes.
export async function playToSavedChart(page, downloadDir) {
  await waitForPixel(page, 320, 351, isYellow);
  await press(page, "Enter");
  await until("the edit room", () => anyPixel(page, 440, 12, 620, 32, isYellow));
  await press(page, "Enter");
  await waitForPixel(page, 130, 255, isRed);
  await press(page, "Enter");
  const pullShown = async () => isOrange(await pixelAt(page, 140, 453)) && anyPixel(page, 100, 440, 135, 466, isGreen);
  await until("the draw room", pullShown);
  const finished = async () => isDark(await pixelAt(page, 135, 453)) && isDark(await pixelAt(page, 375, 453));
  await until("the finished chart", async () => {
    await page.keyboard.down("Control");
    await press(page, "Enter");
    await page.keyboard.up("Control");
    await sleep(1000);
    return finished();
  }, 180000);
  const before = fs.readdirSync(downloadDir);
  await press(page, "Enter", 6000);  // held for 100 ticks, however slowly the frames come
  const name = await until("the chart download", () =>
    fs.readdirSync(downloadDir).find((f) => f.endsWith(".csv") && !before.includes(f)));
  return { name, bytes: fs.readFileSync(`${downloadDir}/${name}`) };
}
