// Where the page cannot run, or runs without a way to keep or hand over files, it says so where
// the picture would be, in Japanese a teacher can act on, with the technical line small below:
// never a blank or a frozen page.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { fileUrl, isYellow, launchBrowser, waitForPixel } from "./support/browser.mjs";
import { press, sleep, until } from "./support/game.mjs";

const WEBGL = "このブラウザでは WebGL 2 が使えません。Chrome・Edge・Safari の新しい版で開くか、ハードウェアアクセラレーションを有効にしてください。";

// What #status shows: the message, the technical line, and whether that line is set smaller.
function notice(page) {
  return page.evaluate(() => {
    const status = document.getElementById("status");
    const [main, technical] = status.children;
    const size = (el) => parseFloat(getComputedStyle(el).fontSize);
    return {
      text: main ? main.textContent : status.textContent,
      technical: technical ? technical.textContent : "",
      smaller: !!(main && technical && size(technical) < size(main)),
      note: status.className === "note",
    };
  });
}

async function openQuietly(browser, setUp) {
  const page = await browser.newPage();
  page.corvaleErrors = [];
  page.on("pageerror", (e) => page.corvaleErrors.push(String(e)));
  await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
  if (setUp) await page.evaluateOnNewDocument(setUp);
  await page.goto(fileUrl(), { waitUntil: "load" });
  return page;
}

const running = (page) =>
  page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function", { timeout: 60000 });

test("with WebGL switched off the page says what is missing and what to do", async () => {
  const chromium = await launchBrowser({ args: ["--disable-3d-apis"] });
  try {
    const page = await openQuietly(chromium.browser);
    const shown = await until("the message", async () => {
      const n = await notice(page);
      return n.text === WEBGL ? n : null;
    });
    assert.ok(shown.technical.length > 0, "a technical line");
    assert.ok(shown.smaller, "the technical line is small");
    assert.ok(!shown.note);
    await sleep(2000);  // nothing that fails later replaces it
    assert.equal((await notice(page)).text, WEBGL);
  } finally {
    await chromium.close();
  }
});

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
});

// Browsers that lack a part, as a page sees them: the part taken away before the page's scripts.
const lacking = [
  {
    what: "an old browser without WebAssembly",
    setUp: () => { delete window.WebAssembly; },
    text: /古いため.*新しい版で開いて/,
  },
  {
    what: "a browser without WebGL 2",
    setUp: () => { HTMLCanvasElement.prototype.getContext = () => null; },
    text: new RegExp("^" + WEBGL + "$"),
  },
];
for (const { what, setUp, text } of lacking) {
  test(`${what} is told what to do`, async () => {
    const page = await openQuietly(chromium.browser, setUp);
    try {
      const shown = await until("the message", async () => {
        const n = await notice(page);
        return text.test(n.text) ? n : null;
      });
      assert.ok(shown.technical && shown.smaller, "a small technical line");
    } finally {
      await page.close();
    }
  });
}

test("a browser that cannot download charts says so below the running title", async () => {
  const page = await openQuietly(chromium.browser, () => {
    delete HTMLAnchorElement.prototype.download;
  });
  try {
    await running(page);
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow)), "the title runs");
    const shown = await notice(page);
    assert.match(shown.text, /ダウンロードできません.*印刷/);
    assert.ok(shown.note && shown.smaller);
  } finally {
    await page.close();
  }
});

test("with site data refused the program runs, says rosters are not kept and how to allow it", async () => {
  // Blocked site data, as set in the browser's settings: localStorage throws SecurityError.
  const refusing = await launchBrowser({
    preferences: { profile: { default_content_setting_values: { cookies: 2 } } },
  });
  try {
    const page = await openQuietly(refusing.browser);
    await running(page);
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow)), "the title runs");
    const shown = await notice(page);
    assert.match(shown.text, /名簿も座席表も残せません.*Cookie とサイトデータを許可/);
    assert.match(shown.technical, /localStorage/);
    assert.ok(shown.note && shown.smaller);
    // The note goes with the first key, which the program also takes: the lottery starts.
    await press(page, "Enter");
    await until("the note gone", async () => (await notice(page)).text === "");
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await refusing.close();
  }
});
