#include "chartpdf/chartpdf.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/print/document.h"
#include "seats/seats.h"
#include "show/show.h"

namespace chartpdf {

namespace {

constexpr double kMargin = 28;  // about 10 mm, inside what printers leave blank
constexpr double kHeaderBaseline = kMargin + 18;
constexpr double kRuleY = kMargin + 26;
constexpr double kBodyTop = kMargin + 34;
constexpr double kBodyBottom = PageH - kMargin;
constexpr double kDeskH = 24;
constexpr double kNumberGap = 4;   // between the teacher's desk, the column numbers and the grid
constexpr double kNumberStrip = 12;
constexpr double kRowStrip = 16;
constexpr double kGridTop = kBodyTop + kDeskH + kNumberGap + kNumberStrip + kNumberGap;
// The projector's classroom area is 540 x 380 with the teacher's desk 200 wide above it.
constexpr double kScreenGridW = 540, kScreenGridH = 380, kScreenDeskW = 200;

constexpr double kTitleSize = 18;
constexpr double kHeaderSize = 10;
constexpr double kDeskLabelSize = 12;
constexpr double kNumberSize = 8;
constexpr double kMaxNameSize = 40;
constexpr double kDeskLine = 1;

constexpr platform::PrintColor kInk = 0x000000;
constexpr platform::PrintColor kGrey = 0x555555;
constexpr platform::PrintColor kRule = 0x999999;
constexpr platform::PrintColor kDeskFill = 0xE6E6E6;

// The page turned half round, within the body under the header, so the header stays on top.
Rect Turned(const Rect& r) { return {PageW - r.x - r.w, kBodyTop + kBodyBottom - r.y - r.h, r.w, r.h}; }

struct Faces {
  int regular = -1;
  int heavy = -1;
};

// The largest size at which one line of text fits `box`, at most `maxSize`.
double FittingSize(platform::PrintDocument& doc, int face, const std::string& text, const Rect& box, double maxSize) {
  const double width = doc.TextWidth(face, text, 1);
  const platform::PrintTextMetrics m = doc.Metrics(face, 1);
  if (box.w <= 0 || box.h <= 0 || m.ascent + m.descent <= 0) return 0;
  double size = std::min(maxSize, box.h / (m.ascent + m.descent));
  if (width > 0) size = std::min(size, box.w / width);
  return size;
}

// One line of text centred in `box`, as large as fits it and at most `maxSize`.
void FitText(platform::PrintDocument& doc, int face, const std::string& text, const Rect& box, double maxSize,
             platform::PrintColor color) {
  const double width = doc.TextWidth(face, text, 1);
  const platform::PrintTextMetrics m = doc.Metrics(face, 1);
  if (box.w <= 0 || box.h <= 0 || m.ascent + m.descent <= 0) return;
  double size = std::min(maxSize, box.h / (m.ascent + m.descent));
  if (width > 0) size = std::min(size, box.w / width);
  const double x = box.x + (box.w - width * size) / 2;
  const double baseline = box.y + box.h / 2 + (m.ascent - m.descent) / 2 * size;
  doc.Text(face, text, x, baseline, size, color);
}

void Header(platform::PrintDocument& doc, const Faces& f, const char* title, const std::string& rosterName,
            const std::string& when) {
  doc.Text(f.heavy, title, kMargin, kHeaderBaseline, kTitleSize, kInk);
  const double titleW = doc.TextWidth(f.heavy, title, kTitleSize);
  const std::string right = "名簿：" + rosterName + "　" + when;
  // A long roster name shrinks rather than running into the title.
  const double room = PageW - 2 * kMargin - titleW - 24;
  const double width1 = doc.TextWidth(f.regular, right, 1);
  const double size = width1 > 0 ? std::min(kHeaderSize, room / width1) : kHeaderSize;
  doc.Text(f.regular, right, PageW - kMargin - width1 * size, kHeaderBaseline, size, kInk);
  doc.Line(kMargin, kRuleY, PageW - kMargin, kRuleY, 0.5, kRule);
}

// Where a name goes in its desk: clear of the frame by a little more than the line.
Rect NameBox(const Rect& b) {
  const double pad = kDeskLine / 2 + std::max(1.5, 0.08 * std::min(b.w, b.h));
  return {b.x + pad, b.y + pad, b.w - 2 * pad, b.h - 2 * pad};
}

// The names of the students at their desks, with the desk's box.
std::vector<std::pair<std::string, Rect>> SeatedNames(const Grid& grid,
                                                      const std::function<std::string(int64_t)>& shiftString,
                                                      const PageLayout& layout) {
  std::vector<std::pair<std::string, Rect>> seated;
  for (size_t r = 0; r < grid.size() && r < layout.desks.size(); ++r) {
    for (size_t c = 0; c < grid[r].size() && c < layout.desks[r].size(); ++c) {
      if (grid[r][c] < 0) continue;
      std::string name = shiftString(grid[r][c]);
      if (name.empty() || name == seats::kNil) continue;
      seated.emplace_back(std::move(name), layout.desks[r][c]);
    }
  }
  return seated;
}

void Page(platform::PrintDocument& doc, const Faces& f, const Grid& grid,
          const std::function<std::string(int64_t)>& shiftString, const PageLayout& layout, double nameSize) {
  const Rect& t = layout.teacherDesk;
  doc.FillRect(t.x, t.y, t.w, t.h, kDeskFill);
  doc.StrokeRect(t.x, t.y, t.w, t.h, kDeskLine, kInk);
  FitText(doc, f.regular, kTeacherDesk, {t.x + 2, t.y + 2, t.w - 4, t.h - 4}, kDeskLabelSize, kInk);

  for (size_t c = 0; c < layout.columnNumbers.size(); ++c) {
    FitText(doc, f.regular, std::to_string(c + 1), layout.columnNumbers[c], kNumberSize, kGrey);
  }
  for (size_t r = 0; r < layout.rowNumbers.size(); ++r) {
    FitText(doc, f.regular, std::to_string(r + 1), layout.rowNumbers[r], kNumberSize, kGrey);
  }

  for (size_t r = 0; r < grid.size() && r < layout.desks.size(); ++r) {
    for (size_t c = 0; c < grid[r].size() && c < layout.desks[r].size(); ++c) {
      if (grid[r][c] == -2) continue;  // no desk: bare floor
      const Rect& b = layout.desks[r][c];
      doc.StrokeRect(b.x, b.y, b.w, b.h, kDeskLine, kInk);
    }
  }
  for (const auto& [name, desk] : SeatedNames(grid, shiftString, layout)) {
    FitText(doc, f.regular, name, NameBox(desk), nameSize, kInk);
  }
}

}  // namespace

double CommonNameSize(std::vector<double> fits, double largest) {
  if (fits.empty()) return largest;
  // The size that at least nine names in ten reach; the few that do not shrink alone.
  std::sort(fits.begin(), fits.end());
  const size_t fitting = (fits.size() * 9 + 9) / 10;
  return fits[fits.size() - fitting];
}

PageLayout LayOut(int rows, int columns, bool fromTeacher) {
  PageLayout p;
  const double gridH = kBodyBottom - kGridTop;
  const double gridW = gridH * kScreenGridW / kScreenGridH;
  const double gridX = (PageW - gridW) / 2;
  const double cellW = gridW / columns, cellH = gridH / rows;
  // Boxes keep a gap between them as on screen, a few points at most.
  const double inset = std::clamp(0.04 * std::min(cellW, cellH), 1.0, 4.0);

  const double deskW = gridW * kScreenDeskW / kScreenGridW;
  p.teacherDesk = {(PageW - deskW) / 2, kBodyTop, deskW, kDeskH};
  const double numbersTop = kBodyTop + kDeskH + kNumberGap;
  for (int c = 0; c < columns; ++c) p.columnNumbers.push_back({gridX + c * cellW, numbersTop, cellW, kNumberStrip});
  for (int r = 0; r < rows; ++r) {
    p.rowNumbers.push_back({gridX - kNumberGap - kRowStrip, kGridTop + r * cellH, kRowStrip, cellH});
    auto& row = p.desks.emplace_back();
    for (int c = 0; c < columns; ++c) {
      row.push_back({gridX + c * cellW + inset, kGridTop + r * cellH + inset, cellW - 2 * inset, cellH - 2 * inset});
    }
  }
  if (fromTeacher) {
    p.teacherDesk = Turned(p.teacherDesk);
    for (Rect& r : p.columnNumbers) r = Turned(r);
    for (Rect& r : p.rowNumbers) r = Turned(r);
    for (auto& row : p.desks) {
      for (Rect& r : row) r = Turned(r);
    }
  }
  return p;
}

bool RenderChart(const Grid& grid, const std::function<std::string(int64_t)>& shiftString,
                 const std::string& rosterName, const std::string& when, std::string* pdf, std::string* error) {
  if (grid.empty() || grid[0].empty()) {
    *error = "pdf: the chart has no desks";
    return false;
  }
  platform::PrintDocument doc;
  if (!doc.Open(PageW, PageH, error)) return false;
  Faces f;
  f.regular = doc.AddFace(show::RegularFontBytes(), show::FallbackFontBytes(), error);
  if (f.regular < 0) return false;
  f.heavy = doc.AddFace(show::HeavyFontBytes(), show::FallbackFontBytes(), error);
  if (f.heavy < 0) return false;

  const int rows = static_cast<int>(grid.size()), columns = static_cast<int>(grid[0].size());
  const PageLayout students = LayOut(rows, columns, false);
  // One size for the names, so a short name does not stand twice as tall as a long one beside it.
  std::vector<double> fits;
  for (const auto& [name, desk] : SeatedNames(grid, shiftString, students)) {
    fits.push_back(FittingSize(doc, f.regular, name, NameBox(desk), kMaxNameSize));
  }
  const double nameSize = CommonNameSize(fits, kMaxNameSize);
  doc.BeginPage();
  Header(doc, f, kStudentsTitle, rosterName, when);
  Page(doc, f, grid, shiftString, students, nameSize);
  doc.BeginPage();
  Header(doc, f, kTeacherTitle, rosterName, when);
  Page(doc, f, grid, shiftString, LayOut(rows, columns, true), nameSize);
  return doc.Close(pdf, error);
}

}  // namespace chartpdf
