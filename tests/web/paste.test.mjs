// Class lists added in the bar without a file: rows pasted from a spreadsheet become a roster
// that the program reads by its column rules, all the way to the downloaded chart; an .xlsx added
// through the picker is opened by the browser itself.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { fileUrl, isYellow, launchBrowser, openPage, pixelAt, repoRoot, scratchDir, waitForPixel } from "./support/browser.mjs";
import { press, sleep, until } from "./support/game.mjs";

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

// The cells of one chart line; a name with a comma or a quote is quoted (RFC 4180).
function csvCells(line) {
  const out = [];
  for (let i = 0; i <= line.length;) {
    if (line[i] === '"') {
      let j = i + 1, v = "";
      while (j < line.length) {
        if (line[j] === '"' && line[j + 1] === '"') { v += '"'; j += 2; continue; }
        if (line[j] === '"') { j++; break; }
        v += line[j++];
      }
      out.push(v);
      i = j + 1;
    } else {
      const j = line.indexOf(",", i) < 0 ? line.length : line.indexOf(",", i);
      out.push(line.slice(i, j));
      i = j + 1;
    }
  }
  return out;
}

// As a school system's export looks when its rows are copied from the spreadsheet: a header,
// numbers, readings and sexes beside the names, a name with a comma.
const PASTED = "出席番号\t氏名\tふりがな\t性別\n1\t山田　太郎\tやまだ たろう\t男\n2\t佐藤 花子\tさとう はなこ\t女\n" +
  "3\tSmith, John\tすみす\t男\n";

test("rows pasted into the bar become a roster whose names alone reach the downloaded chart", async () => {
  const page = await openPage(chromium.browser, fileUrl(), { width: 640, height: 560 });
  try {
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads.dir });
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow)), "title shown");

    await page.click("#roster-paste-open");
    await page.$eval("#roster-paste", (e, text) => { e.value = text; }, PASTED);
    // Typed keys belong to the field, not to the lottery: Enter and W/A/S/D would move it.
    await page.type("#roster-paste-name", "2組 sawada");
    assert.equal(await page.$eval("#roster-paste-name", (e) => e.value), "2組 sawada");
    await page.click("#roster-paste-add");
    assert.equal(await page.$eval("#roster-message", (e) => e.textContent), "2組 sawada.tsv を追加しました。");
    const data = await page.evaluate(() => FS.readdir("data").filter((n) => n !== "." && n !== "..").sort());
    assert.deepEqual(data, ["2組 sawada.tsv", "3年2組.csv", "げんきクラブ.txt"]);
    // Still on the title (its yellow comes and goes with the fire behind): no key reached the program.
    assert.ok(isYellow(await waitForPixel(page, 320, 351, isYellow, { timeout: 10000 })), "still on the title");

    // The new list sorts first; it is chosen as the list opens.
    await press(page, "Enter");
    await sleep(2500);  // the edit room's banner slides past
    await press(page, "Enter");
    await sleep(1000);
    await press(page, "Enter");
    // Reveal everyone at once as soon as the draw room takes keys.
    const isDark = ([r, g, b]) => r + g + b < 60;
    await until("the finished chart", async () => {
      await page.keyboard.down("Control");
      await press(page, "Enter");
      await page.keyboard.up("Control");
      await sleep(700);
      return isDark(await pixelAt(page, 135, 453)) && isDark(await pixelAt(page, 375, 453));
    }, 180000);

    const before = fs.readdirSync(downloads.dir);
    await press(page, "Enter", 6000);
    const name = await until("the chart download", () =>
      fs.readdirSync(downloads.dir).find((f) => f.endsWith(".csv") && !before.includes(f)));
    const text = fs.readFileSync(path.join(downloads.dir, name), "utf8").replace(/^\uFEFF/, "");
    const cells = text.trimEnd().split("\n").flatMap(csvCells);
    const seated = cells.filter((c) => c !== "" && c !== " " && c !== "Ｎｉｌ").sort();
    assert.deepEqual(seated, ["Smith, John", "佐藤 花子", "山田　太郎"].sort());
    assert.deepEqual(page.corvaleErrors, []);
  } finally {
    await page.close();
  }
});

test("an .xlsx added in the bar is read by the browser: the first sheet, without phonetic runs", async () => {
  const page = await openPage(chromium.browser, fileUrl());
  try {
    const input = await page.$("#roster-file");
    await input.uploadFile(path.join(repoRoot, "tests", "rosters", "sheet_shared.xlsx"),
      path.join(repoRoot, "tests", "rosters", "sheet_damaged.xlsx"));
    await until("the sheets", () => page.evaluate(() =>
      corvaleSheets.read("sheet_shared.xlsx") !== "" && corvaleSheets.read("sheet_damaged.xlsx") !== ""));
    const rows = await page.evaluate(() => corvaleSheets.read("sheet_shared.xlsx"));
    assert.deepEqual(rows.slice(1).split("\u001e").map((r) => r.split("\u001f")), [
      ["1年A組 名簿"],
      ["出席番号", "氏名", "ふりがな", "性別"],
      ["1", "青木　陽菜", "あおき　ひな", "2"],
      ["2", "石田 蓮", "いしだ れん", "1"],
    ]);
    assert.equal(await page.evaluate(() => corvaleSheets.read("sheet_damaged.xlsx")),
      "E壊れているか、.xlsx のファイルではありません");
  } finally {
    await page.close();
  }
});
