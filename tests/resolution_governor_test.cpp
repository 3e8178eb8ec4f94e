// The browser page's drawing resolution as its frame times move it: down a step for each half
// second of long frames, never below the floor, back up after quiet, and more patiently each
// time a step up did not hold.
#include <gtest/gtest.h>

#include "platform/window/web/resolution.h"

namespace {

using platform::ResolutionGovernor;

constexpr double kShort = 16.7, kLong = 33.4;

// Feeds `n` frames of `ms` each; returns how many of them changed the fraction.
int Feed(ResolutionGovernor& g, int n, double ms) {
  int changes = 0;
  for (int i = 0; i < n; ++i) changes += g.Frame(ms) ? 1 : 0;
  return changes;
}

TEST(ResolutionGovernor, FramesThatKeepPaceLeaveFullResolution) {
  ResolutionGovernor g;
  g.SetFloor(0.45);
  // A few long frames in each half second are the browser's hiccups, and stalls are no frames.
  for (int i = 0; i < 40; ++i) {
    Feed(g, 27, kShort);
    Feed(g, 3, kLong);
    Feed(g, 1, 900);
  }
  EXPECT_EQ(g.Fraction(), 1.0);
}

TEST(ResolutionGovernor, LongFramesStepDownToTheFloorAndNoFurther) {
  ResolutionGovernor g;
  g.SetFloor(0.45);
  EXPECT_EQ(Feed(g, 30, kLong), 1);
  EXPECT_DOUBLE_EQ(g.Fraction(), ResolutionGovernor::kStep);
  Feed(g, 30 * 20, kLong);
  EXPECT_DOUBLE_EQ(g.Fraction(), 0.45);
  // A larger window lowers the floor; a smaller one raises the fraction with it at once.
  g.SetFloor(0.8);
  EXPECT_DOUBLE_EQ(g.Fraction(), 0.8);
}

TEST(ResolutionGovernor, QuietFramesStepBackUpAndAFailedStepWaitsTwiceAsLong) {
  ResolutionGovernor g;
  g.SetFloor(0.3);
  Feed(g, 30, kLong);
  const double low = g.Fraction();
  ASSERT_LT(low, 1.0);
  // Two seconds of short frames, then full resolution again.
  EXPECT_EQ(Feed(g, 30 * 3, kShort), 0);
  EXPECT_EQ(Feed(g, 30, kShort), 1);
  EXPECT_EQ(g.Fraction(), 1.0);

  // The step up holds for a window; later the frames run long again: down, and the step up
  // waits 4 windows as before, but then fails at once, so the next one waits 8.
  Feed(g, 30, kShort);
  Feed(g, 30, kLong);
  EXPECT_DOUBLE_EQ(g.Fraction(), low);
  Feed(g, 30 * 4, kShort);
  EXPECT_EQ(g.Fraction(), 1.0);
  Feed(g, 30, kLong);
  EXPECT_DOUBLE_EQ(g.Fraction(), low);
  EXPECT_EQ(Feed(g, 30 * 7, kShort), 0);
  EXPECT_EQ(Feed(g, 30, kShort), 1);
  EXPECT_EQ(g.Fraction(), 1.0);
}

TEST(ResolutionGovernor, APinnedFractionHoldsAboveTheFloorUntilReleased) {
  ResolutionGovernor g;
  g.SetFloor(0.5);
  g.Pin(0.1);
  EXPECT_DOUBLE_EQ(g.Fraction(), 0.5);
  Feed(g, 30 * 10, kShort);
  EXPECT_DOUBLE_EQ(g.Fraction(), 0.5);
  g.Pin(1);
  Feed(g, 30 * 10, kLong);
  EXPECT_EQ(g.Fraction(), 1.0);
  g.Pin(0);
  Feed(g, 30, kLong);
  EXPECT_LT(g.Fraction(), 1.0);
}

}  // namespace
