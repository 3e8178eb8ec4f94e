// The teacher's hand on the finished chart: which desk is picked, two desks trading their
// students, and the short glide that shows the class who moved where.
#include <utility>

#include "seats/seats.h"

namespace seats {

Seat Picked = {-1, -1};

namespace {

constexpr Seat kNone = {-1, -1};
// Cyan reads on the projector against the white and blue-grey desk frames, the yellow of the
// last drawn desk and the fire behind.
constexpr int64_t kPickColour = 0x00E5FF;
constexpr float kPickLine = 4;

Seat slideA = kNone, slideB = kNone;
int slideLeft = 0, slideLength = 0;

bool onGrid(Seat s) {
  return ClassSeat != nullptr && s.first >= 0 && s.second >= 0 && static_cast<size_t>(s.first) < ClassSeat->size() &&
         static_cast<size_t>(s.second) < (*ClassSeat)[s.first].size();
}

void drawSliding(show::Image* screen, Seat from, Seat to, double t) {
  const int64_t code = (*ClassSeat)[to.first][to.second];
  if (code == pl) return;
  const std::string name = TeamString(code);
  double x0, y0, x1, y1;
  NameOrigin(from, name, &x0, &y0);
  NameOrigin(to, name, &x1, &y1);
  show::PrintShowOrg(screen, name, mainF, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1);
}

}  // namespace

Seat DeskAt(int x, int y) {
  const Seat s = PointSeats(x, y);
  if (!onGrid(s) || (*ClassSeat)[s.first][s.second] == nn) return kNone;
  return s;
}

void Swap(Seat a, Seat b) {
  if (!onGrid(a) || !onGrid(b)) return;
  std::swap((*ClassSeat)[a.first][a.second], (*ClassSeat)[b.first][b.second]);
}

void Slide(Seat a, Seat b, int ticks) {
  if (ticks <= 0 || !onGrid(a) || !onGrid(b) || a == b) {
    slideA = slideB = kNone;
    slideLeft = slideLength = 0;
    return;
  }
  slideA = a;
  slideB = b;
  slideLeft = slideLength = ticks;
}

void SlideTick() {
  if (slideLeft > 0) --slideLeft;
}

bool Sliding() { return slideLeft > 0; }

bool NameHidden(int row, int column) {
  if (!Sliding()) return false;
  const Seat s = {row, column};
  return s == slideA || s == slideB;
}

void DrawAdjustments(show::Image* screen) {
  if (Sliding() && onGrid(slideA) && onGrid(slideB)) {
    // Eased in and out, so the names leave and arrive gently.
    const double u = 1 - static_cast<double>(slideLeft) / slideLength;
    const double t = u * u * (3 - 2 * u);
    drawSliding(screen, slideB, slideA, t);
    drawSliding(screen, slideA, slideB, t);
  }
  if (onGrid(Picked)) {
    // Drawn in the picture's own units, so it is the same outline at every window size.
    const float L = static_cast<float>(CellLeft(Picked.second)), T = static_cast<float>(CellTop(Picked.first));
    const float R = L + static_cast<float>(xsize), B = T + static_cast<float>(ysize);
    show::ShowPathStd(screen, show::BoxPath(L + 2, R - 2, T + 2, B - 2), false, kPickLine, kPickColour, 1, false);
  }
}

}  // namespace seats
