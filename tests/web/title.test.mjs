// The page opens as a teacher would open it, by double-click (file://) and from a web server,
// and shows the title with its start button.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, test } from "node:test";

import {
  buildDir,
  fileUrl,
  isYellow,
  launchBrowser,
  openPage,
  pagePath,
  serveFolder,
  waitForPixel,
} from "./support/browser.mjs";

let chromium;
let server;

before(async () => {
  chromium = await launchBrowser();
  server = await serveFolder(buildDir);
});

after(async () => {
  await server?.close();
  await chromium?.close();
});

for (const [origin, url] of [
  ["file://", () => fileUrl()],
  ["a local web server", () => server.url("corvale.html")],
]) {
  test(`the title shows from ${origin}`, async () => {
    const page = await openPage(chromium.browser, url());
    try {
      assert.equal(await page.title(), "corvale");
      const rgb = await waitForPixel(page, 320, 351, isYellow);
      assert.ok(isYellow(rgb), `start button at (320, 351) is ${rgb}, not yellow`);
      assert.deepEqual(page.corvaleErrors, []);
    } finally {
      await page.close();
    }
  });
}

// The single file's largest font, needed only for the rare characters M PLUS 1 lacks, comes
// after its first picture; once the page is read it is in the program's files.
test("the single file lays its fallback font after the title shows", async () => {
  const page = await openPage(chromium.browser, fileUrl());
  try {
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow)), "title shown");
    await page.waitForFunction(() => document.readyState !== "loading");
    const laid = await page.evaluate(() => ({
      left: document.querySelectorAll("script.corvale-later").length,
      bytes: FS.stat("/assets/font/BIZUDGothic-Bold.ttf").size,
    }));
    assert.deepEqual(laid, { left: 0, bytes: fs.statSync("/usr/share/fonts/truetype/bizud-gothic/BIZUDGothic-Bold.ttf").size });
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});

test("the page is one file of at most 20 MB that names nothing outside itself", () => {
  const bytes = fs.statSync(pagePath).size;
  assert.ok(bytes <= 20 * 1024 * 1024, `corvale.html is ${bytes} bytes`);
  const html = fs.readFileSync(pagePath, "utf8");
  const outside = html.match(/\b(?:src|href)\s*=\s*["'](?!data:)[^"']+["']/gi) || [];
  assert.deepEqual(outside, []);
});
