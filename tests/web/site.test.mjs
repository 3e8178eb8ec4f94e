// The installable site (build-web/site) as a school's static web host serves it: it installs
// (manifest and icons as the browser reads them), keeps everything it needs so that with the
// server gone it still opens and runs a whole game to the downloaded chart, and takes a new
// version once, whole.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  buildDir,
  isYellow,
  launchBrowser,
  openPage,
  pinResolution,
  repoRoot,
  scratchDir,
  serveFolder,
  waitForPixel,
} from "./support/browser.mjs";
import { playToSavedChart, sleep, until } from "./support/game.mjs";

const siteDir = path.join(buildDir, "site");

let chromium;
let scratch;

before(async () => {
  chromium = await launchBrowser();
  scratch = scratchDir();
});

after(async () => {
  await chromium?.close();
  scratch?.remove();
});

// Until the page is controlled by the site's worker with every file kept.
function installed(page) {
  return page.waitForFunction(
    async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!(reg && reg.active && navigator.serviceWorker.controller);
    },
    { timeout: 60000, polling: 200 },
  );
}

function keptCaches(page) {
  return page.evaluate(() => caches.keys());
}

test("the manifest installs the site under its Japanese name with both icons", async () => {
  const server = await serveFolder(siteDir);
  const page = await openPage(chromium.browser, server.url(""));
  try {
    const cdp = await page.createCDPSession();
    const { errors, data } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.match(manifest.name, /席替え/);
    assert.ok(manifest.short_name);
    assert.ok(["fullscreen", "standalone"].includes(manifest.display));
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
    for (const size of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
      assert.ok(icon, `a ${size} px icon`);
      const png = fs.readFileSync(path.join(siteDir, icon.src));
      assert.equal(png.readUInt32BE(16), size, `${icon.src} width`);
      assert.equal(png.readUInt32BE(20), size, `${icon.src} height`);
    }
    await installed(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
    await server.close();
  }
});

test("after the first visit the site opens and runs a game to the chart with the server stopped", async () => {
  const downloads = path.join(scratch.dir, "offline-downloads");
  fs.mkdirSync(downloads);
  const server = await serveFolder(siteDir);
  const page = await openPage(chromium.browser, server.url(""), { width: 640, height: 520 });
  try {
    await installed(page);
    const address = server.url("index.html");
    await server.close();
    // The server is gone: nothing answers at its address any more.
    await assert.rejects(fetch(address));

    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function");
    await pinResolution(page, 1);
    assert.equal(await page.title(), "corvale");
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow)), "the title is shown offline");

    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    const { name, bytes } = await playToSavedChart(page, downloads);
    assert.equal(name, "1_output.csv");
    const rows = bytes.subarray(3).toString("utf8").trimEnd().split("\n");
    assert.equal(rows.length, 5, "the default 5 x 6 grid");
    assert.deepEqual(page.corvaleErrors.filter((e) => !/ERR_CONNECTION_REFUSED/.test(e)), []);
  } finally {
    await page.close();
  }
});

test("a new version on the host is taken once, whole, and the old one's files are dropped", async () => {
  const site = path.join(scratch.dir, "site");
  const makeSite = (page) =>
    execFileSync("python3", [path.join(repoRoot, "web/site/make_site.py"), "--page", page, "--out", site]);
  // Two builds: the second's page differs by one comment, which makes a new version.
  const secondPage = path.join(scratch.dir, "second.html");
  fs.writeFileSync(secondPage, fs.readFileSync(path.join(buildDir, "corvale.html"), "utf8") + "<!-- second build -->\n");
  makeSite(path.join(buildDir, "corvale.html"));
  const server = await serveFolder(site);
  const page = await openPage(chromium.browser, server.url(""));
  try {
    await installed(page);
    const first = await page.evaluate(() => corvaleSite.version);
    assert.equal((await keptCaches(page)).length, 1);

    makeSite(secondPage);
    let loads = 0;
    page.on("load", () => ++loads);
    // The next visit still opens the kept version, then takes the new one with one reload.
    await page.reload({ waitUntil: "load" });
    await until("the new version", async () => {
      try {
        return (await page.evaluate(() => corvaleSite.version)) !== first;
      } catch {
        return false;  // between two documents
      }
    });
    await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function");
    await sleep(3000);  // long enough for a second reload, were one to come
    assert.equal(loads, 2, "the visit and one reload");
    const second = await page.evaluate(() => {
      const walk = document.createTreeWalker(document, NodeFilter.SHOW_COMMENT);
      while (walk.nextNode()) if (walk.currentNode.data.includes("second build")) return true;
      return false;
    });
    assert.ok(second, "the page is the second build's");
    const caches = await keptCaches(page);
    assert.equal(caches.length, 1, `only one version kept: ${caches}`);
    assert.ok(caches[0].endsWith(await page.evaluate(() => corvaleSite.version)));
    await pinResolution(page, 1);
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow, { timeout: 90000 })), "the title of the new version");
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
    await server.close();
  }
});
