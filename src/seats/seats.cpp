#include "seats/seats.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/base/random.h"

namespace seats {

Grid* ClassSeat = nullptr;
std::vector<Seat> Gap;
std::vector<std::string>* member = nullptr;

int sekinum = 0;
int XnumMx = 0, YnumMx = 0;
int xsize = 0, ysize = 0;
double colsize = 0;

int brX = 0, brY = 0, brT = 0;
bool brBol = false;

show::Face* mainF = nullptr;

namespace {

constexpr int yoyu = 50;
constexpr int xScope1 = 0 + yoyu;
constexpr int xScope2 = GameX - yoyu;
constexpr int yScope1 = 40 + 10;
constexpr int yScope2 = GameY - yoyu;

// Stands in for the roster until one is loaded, and after ResetMember.
std::vector<std::string> noMember;

template <class T>
void FisherYates(std::vector<T>& list) {
  auto& source = platform::ShuffleSource();
  for (size_t i = list.size(); i-- > 1;) {
    std::uniform_int_distribution<size_t> pick(0, i);
    std::swap(list[i], list[pick(source)]);
  }
}

void drawSeat(show::Image* screen, int Xnum, int Ynum, int64_t drawnumber) {
  const int l = xScope1 + Xnum * xsize;
  const int r = xScope1 + (Xnum + 1) * xsize;
  const int t = yScope1 + Ynum * ysize;
  const int b = yScope1 + (Ynum + 1) * ysize;
  const float L = static_cast<float>(l), R = static_cast<float>(r);
  const float T = static_cast<float>(t), B = static_cast<float>(b);

  if (drawnumber != nn) {
    show::ShowPathStd(screen, show::BoxPath(L + 3, R - 3, T + 3, B - 3), true, 0, 0x000000, 1, false);
    show::ShowPathStd(screen, show::BoxPath(L + 3, R - 3, T + 3, B - 3), false, 3, YcolorSet(Ynum), 1, false);
    if (drawnumber != pl && !NameHidden(Ynum, Xnum)) {
      const std::string name = TeamString(drawnumber);
      double x, y;
      NameOrigin({Ynum, Xnum}, name, &x, &y);
      show::PrintShowOrg(screen, name, mainF, x, y, 1);
    }
  } else {
    show::ShowPathStd(screen, show::BoxPath(L + 2, R - 2, T + 2, B - 2), true, 0, 0xFFFFFF, 0.5, false);
    const float size = static_cast<float>(std::min(xsize, ysize)) / 3;
    const float cx = L + static_cast<float>(xsize) / 2;
    const float cy = T + static_cast<float>(ysize) / 2;
    show::ShowPathStd(screen, show::CrossPath(cx, cy, size, size), false, 5, 0x101010, 1, false);
  }

}

// The fading outline of the last filled desk. It lies inside its own cell, clear of every other
// desk's frame, so drawing it after the whole grid gives the same picture as after its cell.
void drawHighlight(show::Image* screen) {
  const Grid& grid = *ClassSeat;
  if (!brBol || brT >= 50 || brY < 0 || brX < 0 || static_cast<size_t>(brY) >= grid.size() ||
      static_cast<size_t>(brX) >= grid[brY].size()) {
    return;
  }
  const float L = static_cast<float>(xScope1 + brX * xsize), R = static_cast<float>(xScope1 + (brX + 1) * xsize);
  const float T = static_cast<float>(yScope1 + brY * ysize), B = static_cast<float>(yScope1 + (brY + 1) * ysize);
  show::ShowPathStd(screen, show::BoxPath(L + 3, R - 3, T + 3, B - 3), false, 3, 0xFFFF00,
                    static_cast<double>(50 - brT) / 50, false);
  brT++;
}

// What the classroom picture shows, to tell when the cached picture is stale.
struct ClassPicture {
  Grid codes;
  std::vector<std::string> names;  // of the assigned desks, in drawing order
  int xsize = 0, ysize = 0, rows = 0;
  std::vector<bool> hidden;  // per cell, row by row: its name is sliding
};

std::vector<bool> hiddenCells() {
  std::vector<bool> h;
  for (size_t y = 0; y < ClassSeat->size(); ++y) {
    for (size_t x = 0; x < (*ClassSeat)[y].size(); ++x) {
      h.push_back(NameHidden(static_cast<int>(y), static_cast<int>(x)));
    }
  }
  return h;
}

const std::string& nameOf(int64_t code) {
  return member != nullptr && code >= 0 && static_cast<size_t>(code) < member->size() ? (*member)[code] : kNil;
}

// Compared in place every frame, so a picture that has not changed costs no allocation.
bool stillShows(const ClassPicture& p) {
  if (p.xsize != xsize || p.ysize != ysize || p.rows != YnumMx || p.codes != *ClassSeat) return false;
  if (Sliding() || !p.hidden.empty()) {
    if (p.hidden != hiddenCells()) return false;
  }
  size_t k = 0;
  for (const auto& row : p.codes) {
    for (int64_t code : row) {
      if (code < 0) continue;
      if (k >= p.names.size() || p.names[k] != nameOf(code)) return false;
      ++k;
    }
  }
  return k == p.names.size();
}

void remember(ClassPicture* p) {
  p->codes = *ClassSeat;
  p->names.clear();
  for (const auto& row : p->codes) {
    for (int64_t code : row) {
      if (code >= 0) p->names.push_back(nameOf(code));
    }
  }
  p->xsize = xsize;
  p->ysize = ysize;
  p->rows = YnumMx;
  p->hidden.clear();
  if (Sliding()) p->hidden = hiddenCells();
}

}  // namespace

int CellLeft(int column) { return xScope1 + column * xsize; }
int CellTop(int row) { return yScope1 + row * ysize; }

void NameOrigin(Seat at, const std::string& name, double* x, double* y) {
  // Centred by byte count, not by width: a Japanese character moves the text 7.5 px.
  *x = static_cast<double>(CellLeft(at.second) + xsize / 2) - 2.5 * static_cast<double>(name.size());
  *y = static_cast<double>(CellTop(at.first) + ysize / 2) - 9;
}

void DrawClassPicture(show::Image* target) {
  show::ShowPathStd(target, show::BoxPath(220, 420, 10, 40), true, 0, 0xFFFFFF, 1, false);
  show::PrintShowStd(target, "きょうたく", mainF, 285, 13, 1, 0x000000, 1);
  const Grid& grid = *ClassSeat;
  for (size_t y = 0; y < grid.size(); ++y) {
    for (size_t x = 0; x < grid[y].size(); ++x) {
      drawSeat(target, static_cast<int>(x), static_cast<int>(y), grid[y][x]);
    }
  }
}

void Finit(std::span<const uint8_t> regularFont) { show::GetNewFontBin(&mainF, regularFont, 15, 72); }

namespace {
// The classroom drawn once into a screen layer (see ShowClass), made on first use.
show::Image* classLayer = nullptr;
}  // namespace

void Quit() {
  platform::FreeImage(classLayer);
  classLayer = nullptr;
  show::FreeFontBin(&mainF);
}

void LoadSeatsAtHere(Grid& grid) { ClassSeat = &grid; }

void InitGetSeat() {
  sekinum = 0;
  Gap.clear();
  const Grid& grid = *ClassSeat;
  for (size_t y = 0; y < grid.size(); ++y) {
    for (size_t x = 0; x < grid[y].size(); ++x) {
      if (grid[y][x] == pl) Gap.emplace_back(static_cast<int>(y), static_cast<int>(x));
    }
  }
  // A grid with no rows or no columns has no cells to size: nothing is drawn and no desk is hit.
  XnumMx = grid.empty() ? 0 : static_cast<int>(grid[0].size());
  YnumMx = XnumMx == 0 ? 0 : static_cast<int>(grid.size());
  xsize = XnumMx == 0 ? 0 : (xScope2 - xScope1) / XnumMx;
  ysize = YnumMx == 0 ? 0 : (yScope2 - yScope1) / YnumMx;
  colsize = YnumMx == 0 ? 0 : 255.0 / YnumMx;
  FisherYates(Gap);
}

void ResetMember() {
  noMember.clear();
  member = &noMember;
}

void LoadMember(std::vector<std::string>& names) {
  member = &names;
  NameShuffle();
}

void NameShuffle() {
  if (member != nullptr) FisherYates(*member);
}

void SetSeatMember(int64_t memNum) {
  if (sekinum >= static_cast<int>(Gap.size())) {
    std::printf("over flow\n");
    std::fflush(stdout);
    return;
  }
  const Seat at = Gap[sekinum];
  (*ClassSeat)[at.first][at.second] = memNum;
  sekinum++;
}

std::string TeamString(int64_t number) {
  if (member == nullptr || number < 0 || number >= static_cast<int64_t>(member->size())) return kNil;
  return (*member)[number];
}

bool Fin(int64_t NumberOfMenberMentioned) { return NumberOfMenberMentioned >= static_cast<int64_t>(Gap.size()); }

Seat PointSeats(int x, int y) {
  const double px = x, py = y;
  for (int c = 0; c < XnumMx; ++c) {
    if (static_cast<double>(xScope1 + c * xsize) < px && px < static_cast<double>(xScope1 + (c + 1) * xsize)) {
      for (int r = 0; r < YnumMx; ++r) {
        if (static_cast<double>(yScope1 + r * ysize) < py && py < static_cast<double>(yScope1 + (r + 1) * ysize)) {
          return {r, c};
        }
      }
    }
  }
  return {-1, -1};
}

int64_t YcolorSet(int y) {
  const int64_t k = static_cast<int64_t>(colsize) * (YnumMx - y);
  return 0xFFFFFF - k - k * 0x100;
}

void LetBright(Seat at) {
  brY = at.first;
  brX = at.second;
  brT = 0;
  brBol = true;
}

void ShowClass(show::Image* screen) {
  // Hundreds of small desks cost a software rasteriser more than the frame budget, yet the
  // picture changes only when a desk or the roster does: draw it into a screen layer then, and
  // composite that layer every frame.
  show::Image*& layer = classLayer;
  static ClassPicture shown;
  if (!layer || !platform::ScreenLayerFits(layer) || !stillShows(shown)) {
    if (layer && !platform::ScreenLayerFits(layer)) {
      platform::FreeImage(layer);
      layer = nullptr;
    }
    if (!layer) layer = platform::NewScreenLayer();
    platform::ClearImage(layer);
    DrawClassPicture(layer);
    remember(&shown);
  }
  // Names may run past the outer desks: the layer copies whatever was drawn on it.
  platform::DrawScreenLayer(screen, layer);
  drawHighlight(screen);
  DrawAdjustments(screen);
}

}  // namespace seats
