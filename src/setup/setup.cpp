/*
 * Edits a grid of desks from held directions and mouse presses, and times two sliding banners by
 * counting drawn frames. The banners run on their own counters, which stay at the limit once
 * reached, so a banner returns only after InitTitleSlide. The edit code needs a rectangular grid
 * with at least one row, and keeps it so.
 */
#include "setup/setup.h"

#include <algorithm>
#include <string>

#include "fontctrl/fontctrl.h"
#include "input/sameinp/sameinp.h"
#include "soundop/soundop.h"

namespace setup {

bool mousePress = false;
int editStartCount = 0;
int lslotteryCount = 0;

namespace {

constexpr size_t kMost = 20;
// The title starts at x = -1000, reaches 100 at count 55 (20 * 5) and rests there for the
// remaining 45 frames.
constexpr int kBannerFrames = 100;

void drawBand(show::Image* screen, double gx, double gy) {
  show::ShowPathStd(screen,
                    show::BoxPath(0, static_cast<float>(gx), static_cast<float>(gy / 2 - 100),
                                  static_cast<float>(gy / 2 + 100)),
                    true, 0, 0x160028, 0.8, false);
}

// The title slides in from far left at 20 px a frame and rests at x = 100.
double slideX(int count) { return std::min(100.0, 20.0 * (count - 50)); }

}  // namespace

void SeatsEdit(std::vector<std::vector<int64_t>>& seats, int64_t pl, int64_t nn, const std::function<void()>& refresh,
               const std::function<std::pair<int, int>(int, int)>& seatsnum, bool up, bool dn, bool lf, bool rg) {
  if (!up && !dn && !lf && !rg) soundop::SoundReset("select");

  // Removal runs before addition, so with `up` and `dn` together the last of several rows is
  // replaced by one filled with `pl`. The size guard keeps seats[0] valid for the code below.
  if (up && seats.size() > 1) {
    soundop::SoundNode("select");
    seats.pop_back();
    refresh();
  }
  if (dn && seats.size() < kMost) {
    soundop::SoundNode("select");
    // The new row copies the width of row 0, which keeps the grid rectangular.
    seats.emplace_back(seats[0].size(), pl);
    refresh();
  }
  if (lf && seats[0].size() > 1) {
    soundop::SoundNode("select");
    for (auto& row : seats) row.pop_back();
    refresh();
  }
  if (rg && seats[0].size() < kMost) {
    soundop::SoundNode("select");
    for (auto& row : seats) row.push_back(pl);
    refresh();
  }

  if (sameinp::Mouse().pressed) {
    const auto [row, column] = seatsnum(sameinp::Mouse().x, sameinp::Mouse().y);
    // The latch holds until release; without it a held button would flip the desk on every tick.
    if (!mousePress && row != -1 && column != -1) {
      soundop::SoundNode("shift");
      soundop::SoundReset("shift");
      int64_t& cell = seats[row][column];
      // Any value other than `pl` becomes `pl`.
      cell = (cell == pl) ? nn : pl;
      mousePress = true;
    }
  } else {
    mousePress = false;
  }
}

bool StartAndTeachEdit(show::Image* screen, double gx, double gy, int sekx, int seky) {
  if (editStartCount < kBannerFrames) {
    drawBand(screen, gx, gy);
    show::PrintShowOrg(screen, "エディットフェーズ", fontctrl::GigaF, slideX(editStartCount), gy / 2 - 30, 1);
    editStartCount++;
    return true;
  }
  show::PrintShowStd(screen, "<席クリックでON・OFF>", fontctrl::SubF, gx / 2 + 120, 10, 15, 0xFFFF00, 1);
  const std::string size = std::to_string(sekx) + " x " + std::to_string(seky) + "\n";
  show::PrintShowOrg(screen, size, fontctrl::GigaF, 50, gy - 65, 1);
  return false;
}

bool LetStartLottery(show::Image* screen, double gx, double gy) {
  if (lslotteryCount < kBannerFrames) {
    drawBand(screen, gx, gy);
    show::PrintShowOrg(screen, "席替えスタート", fontctrl::GigaF, slideX(lslotteryCount), gy / 2 - 30, 1);
    lslotteryCount++;
    return true;
  }
  return false;
}

void InitTitleSlide() {
  editStartCount = 0;
  lslotteryCount = 0;
}

}  // namespace setup
