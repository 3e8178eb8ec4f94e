/*
 * These tests drive the seating module through its global state: a grid of desks, the shuffled
 * list of free desks, and a roster of names. LoadSeatsAtHere attaches a caller's grid, InitGetSeat
 * then derives the cell size and the free list from it, and SetSeatMember writes roster indices
 * back into that same grid. Because the module works on the caller's grid and roster, both must
 * stay alive while they are in use. The first tests check numbers and state only, while the
 * SeatDrawing ones render a 640 x 480 frame and read its pixels.
 */
#include "seats/seats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"
#include "support/headless.h"

namespace {

using seats::Grid;
using seats::nn;
using seats::pl;
using seats::Seat;
using testsupport::Probe;

// The outer vector is the rows, so a cell is grid[row][column], the same order as in a Seat. Every
// cell starts as pl, a free desk.
Grid Free(int rows, int columns) { return Grid(rows, std::vector<int64_t>(columns, pl)); }

TEST(SeatGrid, CellSizeAndRowColoursFollowTheCounts) {
  struct Case {
    // Expected sizes are whole-number divisions, 540 / columns and 380 / rows: a count of 7 gives
    // 77 and 54, with the remainder dropped.
    int count, xsize, ysize;
    int64_t front, back;
  } cases[] = {
      {1, 540, 380, 0xFF0000, 0xFF0000},
      {5, 108, 76, 0xFF0000, 0xFFCCCC},
      {7, 77, 54, 0xFF0303, 0xFFDBDB},
      {20, 27, 19, 0xFF0F0F, 0xFFF3F3},
  };
  for (const Case& c : cases) {
    Grid grid = Free(c.count, c.count);
    seats::LoadSeatsAtHere(grid);
    seats::InitGetSeat();
    EXPECT_EQ(seats::XnumMx, c.count);
    EXPECT_EQ(seats::YnumMx, c.count);
    EXPECT_EQ(seats::xsize, c.xsize) << c.count;
    EXPECT_EQ(seats::ysize, c.ysize) << c.count;
    // The expected green and blue fit 255 - (255 / rows) * (rows - y). With 7 rows the step is 36,
    // so row 0 gets 255 - 252 = 3 and row 6 gets 255 - 36 = 219 (0xDB). The front row is pure red
    // only when the row count divides 255.
    EXPECT_EQ(seats::YcolorSet(0), c.front) << c.count;
    EXPECT_EQ(seats::YcolorSet(c.count - 1), c.back) << c.count;
  }
  Grid five = Free(5, 6);
  seats::LoadSeatsAtHere(five);
  seats::InitGetSeat();
  std::vector<int64_t> rows;
  for (int y = 0; y < 5; ++y) rows.push_back(seats::YcolorSet(y));
  EXPECT_EQ(rows, (std::vector<int64_t>{0xFF0000, 0xFF3333, 0xFF6666, 0xFF9999, 0xFFCCCC}));
}

TEST(SeatGrid, PointSeatsExcludesBoundaries) {
  Grid six = Free(5, 6);
  // A cell without a desk can still be pointed at: (141, 60) below expects {0, 1}.
  six[0][1] = nn;
  seats::LoadSeatsAtHere(six);
  seats::InitGetSeat();
  // Cells here are 90 x 76 starting at (50, 50), and points on a border line belong to no cell: x
  // = 140 misses while 139 and 141 hit. The input is x then y, but the result is row then column.
  struct Case {
    int x, y;
    Seat cell;
  } sixCases[] = {
      {50, 60, {-1, -1}},  {51, 51, {0, 0}},     {140, 60, {-1, -1}}, {141, 60, {0, 1}},
      {139, 125, {0, 0}},  {139, 126, {-1, -1}}, {139, 127, {1, 0}},  {589, 429, {4, 5}},
      {590, 60, {-1, -1}}, {60, 430, {-1, -1}},  {60, 20, {-1, -1}},  {-5, -5, {-1, -1}},
  };
  for (const Case& c : sixCases) EXPECT_EQ(seats::PointSeats(c.x, c.y), c.cell) << c.x << "," << c.y;

  Grid seven = Free(5, 7);
  seats::LoadSeatsAtHere(seven);
  seats::InitGetSeat();
  // Seven columns of 77 px cover 539 px, so the last border is at x = 589, one short of the 590
  // that six columns reach.
  EXPECT_EQ(seats::PointSeats(588, 60), (Seat{0, 6}));
  EXPECT_EQ(seats::PointSeats(589, 60), (Seat{-1, -1}));
  EXPECT_EQ(seats::PointSeats(590, 60), (Seat{-1, -1}));
}

TEST(SeatGrid, AGridWithoutCellsHasNoDesksAndNoCellSize) {
  // Two empty shapes, no rows at all and two rows without columns. Both must give size 0 instead
  // of dividing by a zero count.
  for (Grid grid : {Grid{}, Grid{{}, {}}}) {
    seats::LoadSeatsAtHere(grid);
    seats::InitGetSeat();
    EXPECT_TRUE(seats::Gap.empty());
    EXPECT_TRUE(seats::Fin(0));
    EXPECT_EQ(seats::xsize, 0);
    EXPECT_EQ(seats::ysize, 0);
    EXPECT_EQ(seats::PointSeats(100, 100), (Seat{-1, -1}));
  }
}

TEST(SeatGrid, GapHoldsTheFreeDesksAndFillsInItsOrder) {
  Grid grid = {{pl, nn, pl}, {nn, pl, pl}};
  seats::LoadSeatsAtHere(grid);
  seats::InitGetSeat();
  EXPECT_EQ(std::set<Seat>(seats::Gap.begin(), seats::Gap.end()), (std::set<Seat>{{0, 0}, {0, 2}, {1, 1}, {1, 2}}));
  EXPECT_EQ(seats::Gap.size(), 4u);

  std::vector<std::string> roster = {"A", "B"};
  seats::LoadMember(roster);
  EXPECT_EQ(seats::member, &roster);  // shuffled in place, not copied
  const std::vector<Seat> order = seats::Gap;
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(seats::Fin(k));
    seats::SetSeatMember(k);
  }
  EXPECT_TRUE(seats::Fin(4));
  // Desk number k of the free list receives the value k, which is also the index TeamString uses
  // to look up the roster.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(grid[order[k].first][order[k].second], k);
  EXPECT_EQ(seats::TeamString(1), roster[1]);
  // An index past the end of the roster gives a placeholder name, so there may be more desks than
  // students.
  EXPECT_EQ(seats::TeamString(2), "Ｎｉｌ");

  const Grid before = grid;
  testing::internal::CaptureStdout();
  // There are four free desks, so index 4 is the first one out of range: it prints a message and
  // must leave the grid unchanged.
  seats::SetSeatMember(4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "over flow\n");
  EXPECT_EQ(grid, before);

  seats::ResetMember();
  EXPECT_EQ(seats::TeamString(0), "Ｎｉｌ");
  EXPECT_EQ(roster.size(), 2u);  // the caller's list is left alone

  Grid none = {{nn, nn}};
  seats::LoadSeatsAtHere(none);
  seats::InitGetSeat();
  EXPECT_TRUE(seats::Gap.empty());
  EXPECT_TRUE(seats::Fin(0));
}

// Both shuffles must give every order of three with about the same frequency.
TEST(SeatGrid, ShufflesAreUniform) {
  constexpr int kRuns = 60000;
  Grid grid = Free(1, 3);
  seats::LoadSeatsAtHere(grid);
  std::map<std::vector<Seat>, int> desks;
  for (int i = 0; i < kRuns; ++i) {
    // The free list is rebuilt and reshuffled on each call, so one loaded grid serves all the
    // runs.
    seats::InitGetSeat();
    desks[seats::Gap]++;
  }
  std::vector<std::string> roster = {"a", "b", "c"};
  std::map<std::vector<std::string>, int> names;
  seats::LoadMember(roster);
  for (int i = 0; i < kRuns; ++i) {
    seats::NameShuffle();
    names[roster]++;
  }
  // One sixth is 10000 with a standard deviation near 91; 600 is far beyond chance.
  ASSERT_EQ(desks.size(), 6u);
  // The maps hold only the orders that occurred, so the loops below could not notice a missing
  // one. Both sizes must be checked first.
  ASSERT_EQ(names.size(), 6u);
  for (const auto& [order, n] : desks) EXPECT_NEAR(n, kRuns / 6, 600);
  for (const auto& [order, n] : names) EXPECT_NEAR(n, kRuns / 6, 600);
}

// The fixture owns the grid the module is attached to, so a test can edit grid_ in place and see
// the change drawn.
class SeatDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartHeadlessWithFonts();
    // The font outlives a single test, so it is loaded only when no earlier test has done so.
    if (seats::mainF == nullptr) seats::Finit(show::RegularFontBytes());
    seats::LoadSeatsAtHere(grid_);
    seats::InitGetSeat();
  }
  // A frame whose background is `under`, so the black desks show.
  void Draw(int64_t under) {
    testsupport::BeginFrame();
    show::ShowPathStd(platform::Screen(), show::BoxPath(0, 640, 0, 480), true, 0, under, 1, false);
    seats::ShowClass(platform::Screen());
  }
  // Pixels inside the rectangle that are lighter than dark grey.
  static int Lit(int x0, int y0, int x1, int y1) {
    std::vector<uint8_t> px = platform::ReadPixels(platform::Screen(), x0, y0, x1 - x0, y1 - y0);
    int n = 0;
    // Each pixel takes four bytes, and all three colour channels must pass. White text therefore
    // counts, while the red frames do not.
    for (size_t i = 0; i < px.size(); i += 4) n += (px[i] > 0x60 && px[i + 1] > 0x60 && px[i + 2] > 0x60);
    return n;
  }
  Grid grid_ = Free(5, 6);
};

TEST_F(SeatDrawing, DefaultGridDesksAndTeachersDesk) {
  Draw(0x00FF00);
  // Row 0, column 0 is (53, 53) to (137, 123): a black desk with a 3 px red frame on its edge.
  EXPECT_EQ(Probe(53, 80), 0xFF0000u);
  EXPECT_EQ(Probe(136, 80), 0xFF0000u);
  EXPECT_EQ(Probe(90, 53), 0xFF0000u);
  EXPECT_EQ(Probe(90, 122), 0xFF0000u);
  EXPECT_EQ(Probe(56, 80), 0x000000u);
  EXPECT_EQ(Probe(95, 88), 0x000000u);
  EXPECT_EQ(Probe(50, 80), 0x00FF00u);
  EXPECT_EQ(Probe(139, 80), 0x00FF00u);
  EXPECT_EQ(Probe(90, 125), 0x00FF00u);
  // Each row back is paler; the back row starts at y = 354.
  EXPECT_EQ(Probe(53, 150), 0xFF3333u);
  EXPECT_EQ(Probe(53, 380), 0xFFCCCCu);
  // The last desk ends at (587, 427).
  EXPECT_EQ(Probe(586, 400), 0xFFCCCCu);
  EXPECT_EQ(Probe(589, 400), 0x00FF00u);
  // The teacher's desk, white from (220, 10) to (420, 40), with its black label.
  EXPECT_EQ(Probe(222, 12), 0xFFFFFFu);
  EXPECT_EQ(Probe(419, 39), 0xFFFFFFu);
  EXPECT_EQ(Probe(219, 25), 0x00FF00u);
  EXPECT_EQ(Probe(420, 25), 0x00FF00u);
  // The area is 75 x 25 px, so a desk without its label would count exactly 1875 lit pixels.
  EXPECT_LT(Lit(285, 13, 360, 38), 75 * 25) << "the label darkens part of the desk";
}

TEST_F(SeatDrawing, NoDeskNamesAndHighlight) {
  std::vector<std::string> roster = {"佐藤"};
  seats::LoadMember(roster);
  grid_[1][1] = nn;
  seats::InitGetSeat();
  // Seat the only student and one past the roster's end.
  grid_[0][0] = 0;
  grid_[0][1] = 1;
  Draw(0x000000);
  // The no-desk cell (140, 126)-(230, 202): half white from (142, 128) to (228, 200), a dark cross.
  EXPECT_TRUE(testsupport::Near(Probe(150, 135), 0x808080, 2)) << std::hex << Probe(150, 135);
  EXPECT_EQ(Probe(185, 164), 0x101010u);
  EXPECT_EQ(Probe(141, 135), 0x000000u);
  // Names are drawn in white on seated desks; a free desk stays empty.
  EXPECT_GT(Lit(56, 56, 134, 120), 10);
  // This desk holds index 1 with a roster of one, so the lit pixels here come from the placeholder
  // name.
  EXPECT_GT(Lit(146, 56, 224, 120), 10);
  EXPECT_EQ(Lit(236, 56, 314, 120), 0);
  // Centred by bytes: 6 bytes start 15 px left of the centre x = 95, the line box top at y = 79.
  int left = 640, top = 480, bottom = 0;
  const std::vector<uint8_t> px = platform::ReadPixels(platform::Screen(), 56, 56, 79, 65);
  for (int y = 0; y < 65; ++y) {
    for (int x = 0; x < 79; ++x) {
      // The text is white on black, so the red channel alone is enough to find it.
      if (px[(y * 79 + x) * 4] <= 0x60) continue;
      left = std::min(left, 56 + x);
      top = std::min(top, 56 + y);
      bottom = std::max(bottom, 56 + y);
    }
  }
  // If nothing was drawn, left is still 640 and the upper bound below fails.
  EXPECT_GE(left, 80);
  EXPECT_LE(left, 83);
  EXPECT_GE(top, 79);
  EXPECT_LE(bottom, 100);

  // The highlight fades over 50 drawn frames: yellow, then half over the red frame, then gone.
  seats::LetBright({0, 2});
  // The yellow weakens by one fiftieth per draw: at 25 half of 255 remains in green (0x80), at 49
  // about 5 remains, and at 50 only the red frame is left.
  const int64_t expected[][2] = {{0, 0xFFFF00}, {25, 0xFF8000}, {49, 0xFF0500}, {50, 0xFF0000}};
  int frame = 0;
  for (const auto& [at, colour] : expected) {
    // Only drawing advances the fade, so the frames between two checkpoints must be drawn as well.
    while (frame < at) {
      Draw(0x000000);
      ++frame;
    }
    Draw(0x000000);
    ++frame;
    EXPECT_TRUE(testsupport::Near(Probe(260, 53), static_cast<uint32_t>(colour), 2))
        << "frame " << at << ": " << std::hex << Probe(260, 53);
  }
  // The loop draws 51 times, so this also shows that the counter stops at 50.
  EXPECT_EQ(seats::brT, 50);
}

uint32_t Probe2(const std::vector<uint8_t>& px, int x, int y) {
  const uint8_t* p = &px[(static_cast<size_t>(y) * 640 + x) * 4];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// The cached classroom picture must be the picture itself, also where names run past the grid.
TEST_F(SeatDrawing, CachedPictureEqualsDirectDrawingWithLongNamesAtTheEdges) {
  std::vector<std::string> roster = {"Alexander", "長谷川", "Peggy Quigley", "gjpqy", "ＡＢＣＤ"};
  seats::LoadMember(roster);
  for (auto [rows, columns] : {std::pair{20, 20}, std::pair{5, 6}}) {
    grid_ = Free(rows, columns);
    seats::InitGetSeat();
    int k = 0;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        // Only the border cells are seated, cycling through the five names, because those are the
        // ones whose text can cross the grid's edge.
        if (y == 0 || x == 0 || y == rows - 1 || x == columns - 1) grid_[y][x] = k++ % 5;
      }
    }
    testsupport::BeginFrame();
    seats::DrawClassPicture(platform::Screen());
    const std::vector<uint8_t> direct = platform::ReadPixels(platform::Screen(), 0, 0, 640, 480);
    testsupport::BeginFrame();
    seats::ShowClass(platform::Screen());
    const std::vector<uint8_t> cached = platform::ReadPixels(platform::Screen(), 0, 0, 640, 480);
    int differ = 0, firstX = -1, firstY = -1;
    for (size_t i = 0; i < direct.size(); ++i) {
      // A difference of one step per channel is accepted as rounding from the extra compositing
      // pass.
      if (std::abs(direct[i] - cached[i]) <= 1) continue;
      if (differ++ == 0) {
        firstX = static_cast<int>(i / 4 % 640);
        firstY = static_cast<int>(i / 4 / 640);
      }
    }
    // The streamed text is evaluated only on failure, when firstX and firstY have been set, so
    // Probe2 is never called with -1.
    EXPECT_EQ(differ, 0) << rows << " x " << columns << ": first at (" << firstX << ", " << firstY << ")"
                         << std::hex << " direct " << Probe2(direct, firstX, firstY) << " cached "
                         << Probe2(cached, firstX, firstY);
  }
}

}  // namespace
