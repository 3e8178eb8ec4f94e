// The frame-cost benchmark in headless Chromium: bench/bench.cpp built for the browser
// (build-web/corvale_bench.html), one window size per page, its table printed as it comes.
//   node bench/web_bench.mjs 640x480 1920x1080
import { pathToFileURL } from "node:url";
import path from "node:path";

import { buildDir, launchBrowser } from "../tests/web/support/browser.mjs";

const sizes = process.argv.slice(2).length ? process.argv.slice(2) : ["640x480", "1920x1080"];
const chromium = await launchBrowser();
try {
  for (const size of sizes) {
    const [width, height] = size.split("x").map(Number);
    const page = await chromium.browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const done = new Promise((resolve, reject) => {
      page.on("console", (m) => {
        const text = m.text();
        // The table comes as the program's own output; the browser's warnings (sounds played
        // into a closed audio context, the GL driver's notes) are not part of it.
        if (m.type() === "error") console.error(text);
        else if (m.type() === "log") console.log(text.replace(/^Frame cost at/, "Frame cost in headless Chromium at"));
        if (text.startsWith("| finished chart: pick, slide")) resolve();
      });
      page.on("pageerror", reject);
    });
    const url = pathToFileURL(path.join(buildDir, "corvale_bench.html")).href + "#" + size;
    await page.goto(url, { waitUntil: "load", timeout: 0 });
    await done;
    await page.close();
  }
} finally {
  await chromium.close();
}
