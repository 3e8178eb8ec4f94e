/*
 * Drives the edit room's grid update and the two phase banners headlessly, and checks the grid,
 * the sound count and the drawn pixels. For the grid, each tick writes the mouse state, runs the
 * input tick, then calls SeatsEdit with the four edges on the fixture's own grid, while a callback
 * counts refreshes and calls InitGetSeat. The seats and setup modules keep their state in globals,
 * so a test loads its grid before ticking. The banners count calls from InitTitleSlide on, so each
 * test starts with it and draws frame by frame.
 */
#include "setup/setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/sameinp/sameinp.h"
#include "platform/audio/audio.h"
#include "platform/gpu/gpu.h"
#include "platform/window/input.h"
#include "seats/seats.h"
#include "sound/sound.h"
#include "soundop/soundop.h"
#include "support/headless.h"

namespace {

using seats::Grid;
using seats::nn;
using seats::pl;

Grid Free(int rows, int columns) { return Grid(rows, std::vector<int64_t>(columns, pl)); }

// The edit room's update as far as the grid goes: one tick with the four edges and the mouse.
class GridEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    sound::Init();
    soundop::SoundsInit();
    // A fatal failure in SetUp keeps gtest from running the test body, so missing recordings show
    // up as this message and not as wrong sound counts.
    ASSERT_FALSE(soundop::allSoundF[soundop::selectList].empty()) << "the recordings are missing from SoundsSet";
    ASSERT_FALSE(soundop::allSoundF[soundop::shiftDesk].empty()) << "the recordings are missing from SoundsSet";
  }
  void Use(Grid grid) {
    // The grid is loaded before InitGetSeat runs; the refresh callback in Tick later repeats only
    // InitGetSeat.
    grid_ = std::move(grid);
    seats::LoadSeatsAtHere(grid_);
    seats::InitGetSeat();
  }
  // Returns how many sounds the tick started.
  int Tick(bool up, bool dn, bool lf, bool rg, bool mouse = false, int x = -10000, int y = -10000) {
    platform::Input().mouseL = mouse;
    platform::Input().mouseX = x;
    platform::Input().mouseY = y;
    // Runs after the mouse fields are written, so that this tick takes up the new state, and
    // before the sound count is read, so that only sounds started by SeatsEdit are counted.
    sameinp::TickInput(false);
    const int before = platform::EffectsStarted();
    setup::SeatsEdit(
        grid_, pl, nn,
        [this] {
          refreshes_++;
          seats::InitGetSeat();
        },
        seats::PointSeats, up, dn, lf, rg);
    return platform::EffectsStarted() - before;
  }
  int Rows() const { return static_cast<int>(grid_.size()); }
  // Reads the first row, so the grid must have at least one.
  int Columns() const { return static_cast<int>(grid_[0].size()); }

  Grid grid_;
  // Adds up over ticks, so a test that checks it per case has to zero it first.
  int refreshes_ = 0;
};

TEST_F(GridEditing, ResizesWithinOneToTwentyAndSoundsOncePerTick) {
  // Each edge that changes the grid refreshes once, but a tick sounds at most once: 5x6 with all
  // four edges goes down and up again in both directions, giving 4 refreshes and 1 sound. An edge
  // stopped by a limit, such as up on a single row, gives neither.
  struct Case {
    int rows, columns;
    bool up, dn, lf, rg;
    int wantRows, wantColumns, refreshes, sounds;
  } cases[] = {
      {1, 6, true, false, false, false, 1, 6, 0, 0},     {2, 6, true, false, false, false, 1, 6, 1, 1},
      {20, 6, false, true, false, false, 20, 6, 0, 0},   {19, 6, false, true, false, false, 20, 6, 1, 1},
      {5, 1, false, false, true, false, 5, 1, 0, 0},     {5, 2, false, false, true, false, 5, 1, 1, 1},
      {5, 20, false, false, false, true, 5, 20, 0, 0},   {5, 19, false, false, false, true, 5, 20, 1, 1},
      {5, 6, true, true, false, false, 5, 6, 2, 1},      {5, 6, true, true, true, true, 5, 6, 4, 1},
      {1, 20, true, false, false, true, 1, 20, 0, 0},    {20, 1, false, true, true, false, 20, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Use(Free(c.rows, c.columns));
    Tick(false, false, false, false);  // re-arms "select"
    refreshes_ = 0;
    EXPECT_EQ(Tick(c.up, c.dn, c.lf, c.rg), c.sounds) << c.rows << "x" << c.columns;
    EXPECT_EQ(Rows(), c.wantRows) << c.rows << "x" << c.columns;
    for (const auto& row : grid_) EXPECT_EQ(static_cast<int>(row.size()), c.wantColumns);
    EXPECT_EQ(refreshes_, c.refreshes) << c.rows << "x" << c.columns;
    EXPECT_EQ(seats::YnumMx, c.wantRows);
    EXPECT_EQ(seats::XnumMx, c.wantColumns);
  }

  // A change in the very next tick after another is silent; after a quiet tick it sounds again.
  Use(Free(5, 6));
  Tick(false, false, false, false);
  EXPECT_EQ(Tick(false, true, false, false), 1);
  EXPECT_EQ(Tick(false, true, false, false), 0);
  // Both ticks added a row, 5 to 7; the silent one was still carried out.
  EXPECT_EQ(Rows(), 7);
  Tick(false, false, false, false);
  EXPECT_EQ(Tick(false, true, false, false), 1);
}

TEST_F(GridEditing, NewRowsAndColumnsAreFreeDesks) {
  Use({{nn, pl, nn}, {pl, nn, nn}});
  Tick(true, true, false, false);  // the back row is dropped and comes back free
  EXPECT_EQ(grid_, (Grid{{nn, pl, nn}, {pl, pl, pl}}));
  // Removal comes before adding here too: the last column goes, and a free one takes its place, so
  // the nn at the end of the first row turns into pl.
  Tick(false, false, true, true);
  EXPECT_EQ(grid_, (Grid{{nn, pl, pl}, {pl, pl, pl}}));
  Tick(false, true, false, true);
  EXPECT_EQ(grid_, (Grid{{nn, pl, pl, pl}, {pl, pl, pl, pl}, {pl, pl, pl, pl}}));
}

TEST_F(GridEditing, ClickSwitchesTheDeskUnderTheCursorOncePerPress) {
  Use(Free(5, 6));
  // Inside desk (0, 0); in the gap between drawn desks, still cell (0, 0); then back on.
  EXPECT_EQ(Tick(false, false, false, false, true, 95, 88), 1);
  EXPECT_EQ(grid_[0][0], nn);
  EXPECT_TRUE(setup::mousePress);
  // x = 185 lies in column 1 (140 to 230), which would switch if holding the button counted as a
  // new press.
  EXPECT_EQ(Tick(false, false, false, false, true, 185, 88), 0);  // held and moved: nothing more
  EXPECT_EQ(grid_[0][1], pl);
  EXPECT_EQ(Tick(false, false, false, false, false, 185, 88), 0);
  EXPECT_FALSE(setup::mousePress);
  EXPECT_EQ(Tick(false, false, false, false, true, 138, 88), 1);
  EXPECT_EQ(grid_[0][0], pl);

  // A boundary or a point outside the grid switches nothing and sounds nothing.
  struct Miss {
    int x, y;
  } misses[] = {{140, 88}, {95, 126}, {10, 10}, {600, 440}, {50, 88}};
  const Grid before = grid_;
  for (const Miss& m : misses) {
    // A tick with the button up at the same point makes the following one a new press, so a miss
    // is due to the position and not to a held button.
    Tick(false, false, false, false, false, m.x, m.y);
    EXPECT_EQ(Tick(false, false, false, false, true, m.x, m.y), 0) << m.x << "," << m.y;
    // A press that hits no desk leaves mousePress unset.
    EXPECT_FALSE(setup::mousePress);
  }
  EXPECT_EQ(grid_, before);

  // A click in the tick that adds a column is mapped onto the new, narrower cells.
  Tick(false, false, false, false);
  // With six columns of 90 from x = 50, x = 130 would still be in column 0; with seven, column 1
  // starts at 127. So the column is added and the cells refreshed before the click is looked up.
  Tick(false, false, false, true, true, 130, 88);  // 7 columns of 77: x = 130 lies in column 1
  EXPECT_EQ(grid_[0][1], nn);
  EXPECT_EQ(grid_[0][0], pl);
  EXPECT_EQ(Columns(), 7);
}

class PhaseBanner : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::StartHeadlessWithFonts(); }
  // Pixels in the rectangle whose three channels all exceed `level`; yellow counts with blue ignored.
  static int Bright(int x0, int y0, int x1, int y1, bool yellow = false) {
    std::vector<uint8_t> px = platform::ReadPixels(platform::Screen(), x0, y0, x1 - x0, y1 - y0);
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
      // Steps over RGBA pixels and adds 1 for each match. With yellow set, blue must be below
      // 0x40, so white text doesn't count as the hint.
      n += px[i] > 0xC0 && px[i + 1] > 0xC0 && (yellow ? px[i + 2] < 0x40 : px[i + 2] > 0xC0);
    }
    return n;
  }
};

// Per channel: 0x16 is 22, times 0.8 is 17.6, rounded to 18 or 0x12; 0x28 is 40, giving 32 or
// 0x20.
constexpr uint32_t kBand = 0x120020;  // 0x160028 at 0.8 over black

TEST_F(PhaseBanner, EditBannerShowsForHundredFramesThenTheHintAndSize) {
  setup::InitTitleSlide();
  for (int frame = 0; frame < 100; ++frame) {
    testsupport::BeginFrame();
    ASSERT_TRUE(setup::StartAndTeachEdit(platform::Screen(), 640, 480, 6, 5)) << frame;
    if (frame == 0) {
      EXPECT_TRUE(testsupport::Near(testsupport::Probe(5, 140), kBand)) << std::hex << testsupport::Probe(5, 140);
      EXPECT_TRUE(testsupport::Near(testsupport::Probe(635, 339), kBand));
      EXPECT_EQ(testsupport::Probe(5, 139), 0u);
      EXPECT_EQ(testsupport::Probe(5, 340), 0u);
      EXPECT_EQ(Bright(0, 140, 640, 340), 0) << "the title starts far off to the left";
    }
    if (frame == 60) {
      EXPECT_EQ(Bright(0, 140, 98, 340), 0) << "the title rests at x = 100";
      EXPECT_GT(Bright(100, 210, 520, 270), 100);
    }
  }
  testsupport::BeginFrame();
  // The 101st call since InitTitleSlide is the first to return false, and it draws the hint and
  // size in place of the band.
  EXPECT_FALSE(setup::StartAndTeachEdit(platform::Screen(), 640, 480, 20, 1));
  EXPECT_EQ(testsupport::Probe(5, 200), 0u) << "the band is gone";
  EXPECT_GT(Bright(440, 10, 640, 32, true), 20) << "the yellow hint";
  EXPECT_GT(Bright(50, 415, 300, 470), 50) << "the size readout";
  EXPECT_EQ(Bright(0, 140, 640, 340), 0);

  // Starting the slide again after it has run out brings the banner back.
  setup::InitTitleSlide();
  testsupport::BeginFrame();
  EXPECT_TRUE(setup::StartAndTeachEdit(platform::Screen(), 640, 480, 6, 5));
}

// Uses the same InitTitleSlide and the same 100 frames as the edit banner, but leaves a black
// screen afterwards.
TEST_F(PhaseBanner, DrawBannerShowsForHundredFramesThenNothing) {
  setup::InitTitleSlide();
  for (int frame = 0; frame < 100; ++frame) {
    testsupport::BeginFrame();
    ASSERT_TRUE(setup::LetStartLottery(platform::Screen(), 640, 480)) << frame;
    if (frame == 50) {
      EXPECT_TRUE(testsupport::Near(testsupport::Probe(635, 150), kBand));
      EXPECT_GT(Bright(0, 210, 320, 270), 100) << "the title at x = 0";
    }
  }
  testsupport::BeginFrame();
  EXPECT_FALSE(setup::LetStartLottery(platform::Screen(), 640, 480));
  EXPECT_EQ(Bright(0, 0, 640, 480), 0);
  EXPECT_EQ(testsupport::Probe(5, 200), 0u);
}

}  // namespace
