#include "chartpdf/chartpdf.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/pdftools.h"
#include "support/scratch.h"

namespace {

using chartpdf::Grid;
using chartpdf::Rect;
using testsupport::PdfWord;
constexpr int64_t pl = -1, nn = -2;

// The roster lookup the draw room passes: a name, or the label of a desk past the roster's end.
auto Roster(const std::vector<std::string>& names) {
  return [names](int64_t i) { return i < static_cast<int64_t>(names.size()) ? names[i] : std::string("Ｎｉｌ"); };
}

std::string WithoutSpaces(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

bool Inside(const PdfWord& w, const Rect& r, double slack = 0.5) {
  return w.xMin >= r.x - slack && w.xMax <= r.x + r.w + slack && w.yMin >= r.y - slack && w.yMax <= r.y + r.h + slack;
}

bool CentreIn(const PdfWord& w, const Rect& r) {
  const double cx = (w.xMin + w.xMax) / 2, cy = (w.yMin + w.yMax) / 2;
  return cx > r.x && cx < r.x + r.w && cy > r.y && cy < r.y + r.h;
}

class ChartPrint : public testsupport::ScratchFolder {
 protected:
  // Renders the chart to chart.pdf in the scratch folder.
  void Render(const Grid& grid, const std::vector<std::string>& names, const std::string& roster = "2年1組") {
    std::string pdf, error;
    ASSERT_TRUE(chartpdf::RenderChart(grid, Roster(names), roster, "2026/12/15 09:20", &pdf, &error)) << error;
    std::ofstream("chart.pdf", std::ios::binary) << pdf;
  }

  // On both pages: the text in each desk's box is exactly its name, whole and inside the box; an
  // empty desk holds no text.
  void ExpectNamesInTheirBoxes(const Grid& grid, const std::vector<std::string>& names) {
    const int rows = static_cast<int>(grid.size()), columns = static_cast<int>(grid[0].size());
    for (int page = 1; page <= 2; ++page) {
      const chartpdf::PageLayout layout = chartpdf::LayOut(rows, columns, page == 2);
      const std::vector<PdfWord> words = testsupport::PdfWords("chart.pdf", page);
      ASSERT_FALSE(words.empty());
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          const Rect& box = layout.desks[r][c];
          std::string found;
          for (const PdfWord& w : words) {
            if (!CentreIn(w, box)) continue;
            EXPECT_TRUE(Inside(w, box)) << "page " << page << " desk " << r << "," << c << ": " << w.text
                                        << " leaves its box";
            found += w.text;
          }
          const int64_t code = grid[r][c];
          const std::string expected =
              code >= 0 && code < static_cast<int64_t>(names.size()) ? WithoutSpaces(names[code]) : "";
          EXPECT_EQ(found, expected) << "page " << page << " desk " << r << "," << c;
        }
      }
    }
  }
};

// One classroom of 5 rows x 6 columns: two cells without a desk, a desk left free, a desk past
// the end of the roster, a name with a character only the fallback font has, a Latin name with a
// blank and one whose bytes are not UTF-8 (a roster saved as Shift_JIS).
const Grid kClass = {{0, 1, nn, 2, 3, 4},
                     {5, 6, 7, 8, 9, 10},
                     {11, 12, 13, 14, 15, 16},
                     {17, 18, 19, 20, 21, 22},
                     {23, 24, 25, nn, 26, pl}};
const std::vector<std::string> kNames = {
    "青木", "石井", "草彅ゆい", "Emma Watanabe", "上田", "遠藤", "岡田", "加藤", "木村", "工藤", "小林", "斉藤",
    "佐々木", "清水", "鈴木", "高橋", "田中", "千葉", "土屋", "中村", "西田", "野口", "長谷川", "平野",
    "藤原", "本田"};
constexpr int kNilRow = 4, kNilColumn = 4, kFreeRow = 4, kFreeColumn = 5, kNoDeskRow = 0, kNoDeskColumn = 2;

// A grey-scale rendering of one page at 72 dpi, one pixel a point.
struct Gray {
  int w = 0, h = 0;
  std::string pixels;
  int At(double x, double y) const {
    return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)]);
  }
  // The darkest pixel of the rectangle's inside, `margin` points in from its edges.
  int DarkestInside(const Rect& r, double margin) const {
    int darkest = 255;
    for (int y = static_cast<int>(r.y + margin); y < r.y + r.h - margin; ++y) {
      for (int x = static_cast<int>(r.x + margin); x < r.x + r.w - margin; ++x) darkest = std::min(darkest, At(x, y));
    }
    return darkest;
  }
};

Gray RenderPage(int page) {
  const std::string p = std::to_string(page);
  testsupport::Command("pdftoppm -r 72 -gray -f " + p + " -l " + p + " chart.pdf page");
  std::ifstream in("page-" + p + ".pgm", std::ios::binary);
  Gray g;
  std::string magic;
  int maxValue = 0;
  in >> magic >> g.w >> g.h >> maxValue;
  in.get();
  g.pixels.resize(static_cast<size_t>(g.w) * g.h);
  in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()));
  return g;
}

TEST_F(ChartPrint, TwoA4LandscapePagesWithEveryFontEmbeddedAndAllTheText) {
  Render(kClass, kNames, "2年1組");

  const std::string info = testsupport::Command("pdfinfo -f 1 -l 2 chart.pdf");
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  841.89 x 595.28 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  841.89 x 595.28 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 rot:   0"), std::string::npos) << info;

  // Every font is embedded (the "emb" column), the fallback font among them for 彅.
  const std::string fonts = testsupport::Command("pdffonts chart.pdf");
  std::istringstream lines(fonts);
  std::string line;
  int listed = 0;
  while (std::getline(lines, line)) {
    if (line.find("Identity-H") == std::string::npos && line.find("WinAnsi") == std::string::npos &&
        line.find("Custom") == std::string::npos) {
      continue;
    }
    ++listed;
    EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;
  }
  EXPECT_GE(listed, 3) << fonts;
  EXPECT_NE(fonts.find("MPLUS1-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("MPLUS1-ExtraBold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("BIZUDGothic-Bold"), std::string::npos) << fonts;

  for (int page = 1; page <= 2; ++page) {
    const std::string p = std::to_string(page);
    const std::string text = testsupport::Command("pdftotext -f " + p + " -l " + p + " chart.pdf -");
    EXPECT_NE(text.find(page == 1 ? "生徒から見た座席表" : "教卓から見た座席表"), std::string::npos) << text;
    EXPECT_NE(text.find("2年1組"), std::string::npos) << text;
    EXPECT_NE(text.find("2026/12/15 09:20"), std::string::npos) << text;
    EXPECT_NE(text.find("きょうたく"), std::string::npos) << text;
    for (const std::string& name : kNames) EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_EQ(text.find("Ｎｉｌ"), std::string::npos);
  }
}

TEST_F(ChartPrint, EveryNameSitsInItsDeskAndTheSecondPageIsTurnedHalfRound) {
  Render(kClass, kNames);
  ExpectNamesInTheirBoxes(kClass, kNames);

  // Where each name is on either page, by its words' common centre.
  struct Spot {
    double x = 0, y = 0;
  };
  auto spots = [](int page) {
    std::map<std::string, Spot> at;
    for (const PdfWord& w : testsupport::PdfWords("chart.pdf", page)) {
      at[w.text] = {(w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2};
    }
    return at;
  };
  const auto one = spots(1), two = spots(2);
  const std::string front = "青木", back = "藤原", left = "遠藤", right = "小林";  // rows 0 and 4, columns 0 and 5
  for (const auto& s : {front, back, left, right}) ASSERT_TRUE(one.count(s) && two.count(s)) << s;
  // From the students: the teacher's desk on top, the front row under it, column 1 on the left.
  EXPECT_LT(one.at("きょうたく").y, one.at(front).y);
  EXPECT_LT(one.at(front).y, one.at(back).y);
  EXPECT_LT(one.at(left).x, one.at(right).x);
  // From the teacher's desk: all of it turned, so distances stay and directions flip.
  EXPECT_GT(two.at("きょうたく").y, two.at(front).y);
  EXPECT_GT(two.at(front).y, two.at(back).y);
  EXPECT_GT(two.at(left).x, two.at(right).x);
  EXPECT_NEAR(two.at(front).y - two.at(back).y, one.at(back).y - one.at(front).y, 0.5);
  EXPECT_NEAR(two.at(left).x - two.at(right).x, one.at(right).x - one.at(left).x, 0.5);
  // Row and column numbers follow their desks.
  const chartpdf::PageLayout turned = chartpdf::LayOut(5, 6, true);
  EXPECT_GT(turned.columnNumbers[0].x, turned.columnNumbers[5].x);
  EXPECT_GT(turned.rowNumbers[0].y, turned.rowNumbers[4].y);
  EXPECT_GT(turned.columnNumbers[0].y, turned.desks[0][0].y);
}

TEST_F(ChartPrint, EmptyDesksAreBoxesAndCellsWithoutADeskAreBlank) {
  Render(kClass, kNames);
  for (int page = 1; page <= 2; ++page) {
    const Gray g = RenderPage(page);
    ASSERT_EQ(g.w, 842);
    ASSERT_EQ(g.h, 596);
    const chartpdf::PageLayout layout = chartpdf::LayOut(5, 6, page == 2);
    auto edgeInk = [&](const Rect& r) { return g.At(r.x + r.w / 2, r.y); };
    for (auto [row, column] : {std::pair{kNilRow, kNilColumn}, std::pair{kFreeRow, kFreeColumn}}) {
      const Rect& box = layout.desks[row][column];
      EXPECT_LT(edgeInk(box), 128) << "page " << page << " desk " << row << "," << column;
      EXPECT_GT(g.DarkestInside(box, 2), 250) << "page " << page << " desk " << row << "," << column;
    }
    const Rect& named = layout.desks[0][0];
    EXPECT_LT(edgeInk(named), 128);
    EXPECT_LT(g.DarkestInside(named, 2), 128);
    const Rect& bare = layout.desks[kNoDeskRow][kNoDeskColumn];
    EXPECT_GT(g.DarkestInside(bare, -2), 250) << "page " << page;
  }
}

TEST(ChartPrintNameSize, TheSizeAtWhichNineNamesInTenFit) {
  struct Case {
    std::vector<double> fits;
    double size;
  };
  const Case cases[] = {
      {{}, 40},
      {{12}, 12},
      {{30, 12, 40, 25, 25, 25, 25, 25, 25, 25}, 25},      // ten: one may be left to shrink
      {{30, 12, 40, 25, 8, 25, 25, 25, 25, 25}, 12},       // two of ten do not fit 25
      {{20, 20, 20, 20, 20, 20, 20, 20, 5}, 5},            // nine: all must fit
      {std::vector<double>(19, 18.5), 18.5},
  };
  for (const Case& c : cases) EXPECT_EQ(chartpdf::CommonNameSize(c.fits, 40), c.size);
}

TEST_F(ChartPrint, NamesShareOneSizeAndOnlyALongOneShrinks) {
  const Grid grid = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}};
  const std::vector<std::string> names = {"加藤", "伊藤さくら", "林", "佐々木", "中村",
                                          "高橋", "小林", "渡辺", "田中", "寿限無寿限無五劫の擦り切れ"};
  Render(grid, names);
  ExpectNamesInTheirBoxes(grid, names);
  for (int page = 1; page <= 2; ++page) {
    std::map<std::string, double> height;
    for (const PdfWord& w : testsupport::PdfWords("chart.pdf", page)) height[w.text] = w.yMax - w.yMin;
    for (size_t k = 1; k + 1 < names.size(); ++k) {
      EXPECT_NEAR(height.at(names[k]), height.at(names[0]), 0.1) << names[k] << " page " << page;
    }
    EXPECT_LT(height.at(names.back()), 0.8 * height.at(names[0])) << "page " << page;
  }
}

TEST_F(ChartPrint, TwentyByTwentyLongNamesAllFit) {
  Grid grid(20, std::vector<int64_t>(20));
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    grid[i / 20][i % 20] = 399 - i;
    names.push_back("寿限無寿限無五劫の擦り切れ" + std::to_string(i) + "号");
  }
  Render(grid, names);
  ExpectNamesInTheirBoxes(grid, names);
}

TEST_F(ChartPrint, NamesThatAreNotUtf8DoNotSpoilTheChart) {
  std::vector<std::string> names = kNames;
  names[1] = "\x90\xce\x88\xe4";  // 石井 in Shift_JIS
  names[5] = std::string("遠\0藤", 7);
  Render(kClass, names);
  const std::string text = testsupport::Command("pdftotext chart.pdf -");
  for (size_t i = 0; i < names.size(); ++i) {
    if (i != 1 && i != 5) {
      EXPECT_NE(text.find(names[i]), std::string::npos) << names[i];
    }
  }
  EXPECT_NE(text.find("遠藤"), std::string::npos);
}

// Printing a chart after every lottery must not cost memory for good: the fonts are made once.
TEST(ChartPrintMemory, TheHeapIsFlatOverManyCharts) {
  Grid grid(6, std::vector<int64_t>(6));
  std::vector<std::string> names;
  for (int i = 0; i < 36; ++i) {
    grid[i / 6][i % 6] = i;
    names.push_back("佐藤 " + std::to_string(i) + " Alexander");
  }
  std::string pdf, error;
  const auto render = [&] {
    ASSERT_TRUE(chartpdf::RenderChart(grid, Roster(names), "2年1組", "2026/12/15 09:20", &pdf, &error)) << error;
  };
  render();
  render();
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 30; ++i) render();
  const size_t after = mallinfo2().uordblks;
  // Fonts made afresh for each chart kept about 0.5 MB a chart alive; what one chart leaves behind by chance
  // (a buffer grown, a glyph cached) stays far below 2 MB.
  EXPECT_LT(after, before + (2u << 20)) << "heap in use grew by " << (after - before) / 1024 << " kB";
}

}  // namespace
