// Rosters kept in the browser: the two examples at the first visit, one added through the bar's
// file picker, still there after a reload, removed again from the bar.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { fileUrl, launchBrowser, openPage, scratchDir } from "./support/browser.mjs";

let chromium;
let files;

before(async () => {
  chromium = await launchBrowser();
  files = scratchDir();
});

after(async () => {
  await chromium?.close();
  files?.remove();
});

// What the program itself sees in data/, and what the bar lists.
async function rosters(page) {
  return page.evaluate(() => ({
    data: FS.readdir("data").filter((n) => n !== "." && n !== "..").sort(),
    bar: [...document.querySelectorAll("#roster-list li span")].map((e) => e.textContent).sort(),
  }));
}

test("a roster added through the bar is listed, kept across a reload and can be removed", async () => {
  const page = await openPage(chromium.browser, fileUrl());
  page.on("dialog", (d) => d.accept());
  try {
    const examples = ["3年2組.csv", "げんきクラブ.txt"];
    assert.deepEqual(await rosters(page), { data: examples, bar: examples });

    // Shift_JIS bytes and CR LF: stored as they are, the program's reading rules apply later.
    const name = "1組 名簿.txt";
    const bytes = Buffer.from([0x82, 0xa0, 0x0d, 0x0a, 0x41, 0x0d, 0x0a]);
    fs.writeFileSync(path.join(files.dir, name), bytes);
    const other = path.join(files.dir, "notes.md");
    fs.writeFileSync(other, "not a roster");
    const input = await page.$("#roster-file");
    assert.equal(await input.evaluate((e) => e.accept), ".txt,.csv,.tsv,.xlsx,.rules");
    await input.uploadFile(path.join(files.dir, name), other);
    await page.waitForFunction(() => document.querySelector("#roster-message").textContent !== "");
    const message = await page.$eval("#roster-message", (e) => e.textContent);
    assert.match(message, /notes\.md/, "the refused file is named");

    const withNew = [...examples, name].sort();
    assert.deepEqual(await rosters(page), { data: withNew, bar: withNew });

    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function");
    assert.deepEqual(await rosters(page), { data: withNew, bar: withNew });
    const kept = await page.evaluate((n) => Array.from(FS.readFile("data/" + n)), name);
    assert.deepEqual(kept, [...bytes]);

    // A removed example stays removed on the next visit.
    await page.click(`#roster-list button[data-name="${examples[0]}"]`);
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function");
    const left = [examples[1], name].sort();
    assert.deepEqual(await rosters(page), { data: left, bar: left });
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});

test("a saved chart is kept for later visits; a refused record or download is reported and takes no number", async () => {
  const page = await openPage(chromium.browser, fileUrl());
  try {
    // The program has written output/<name>; the page records it and hands it over, or refuses.
    const handOver = (name, refuse) => page.evaluate((name, refuse) => {
      FS.writeFile("output/" + name, "\uFEFF,あ,Ｎｉｌ\n");
      const setItem = Storage.prototype.setItem;
      const createURL = URL.createObjectURL;
      if (refuse === "record") {
        Storage.prototype.setItem = function (key, value) {
          if (key === "corvale:charts") throw new DOMException("full", "QuotaExceededError");
          return setItem.call(this, key, value);
        };
      }
      if (refuse === "download") URL.createObjectURL = () => { throw new Error("blocked"); };
      try {
        return corvaleStorage.handOver("output/" + name);
      } finally {
        Storage.prototype.setItem = setItem;
        URL.createObjectURL = createURL;
      }
    }, name, refuse);
    assert.equal(await handOver("7_output.csv", "record"), "ブラウザが記録を拒否しました");
    assert.equal(await handOver("8_output.csv", "download"), "ブラウザがダウンロードを拒否しました");
    assert.equal(await handOver("9_output.csv", null), "");

    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => window.Module && typeof Module._corvale_logical_to_css_x === "function");
    const output = await page.evaluate(() => FS.readdir("output").filter((n) => n !== "." && n !== ".."));
    assert.deepEqual(output, ["9_output.csv"]);
    const kept = await page.evaluate(() => new TextDecoder("utf-8", { ignoreBOM: true }).decode(FS.readFile("output/9_output.csv")));
    assert.equal(kept, "\uFEFF,あ,Ｎｉｌ\n");
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});
