#include "platform/window/web/resolution.h"

#include <algorithm>

namespace platform {

namespace {
// Frames judged together: half a second at 60 a second.
constexpr int kWindow = 30;
// A window with more long frames than this is too slow. A few long frames are the browser's own
// hiccups (a garbage collection, a roster read), not the drawing's cost.
constexpr int kLongAllowed = 3;
// Longer than this is a stall (a hidden tab, the first frame's start-up), not a drawn frame.
constexpr double kStallMs = 250;
constexpr int kMaxQuietNeeded = 64;  // at most some 30 s between tries at full sharpness
}  // namespace

void ResolutionGovernor::SetFloor(double floor) {
  floor_ = std::clamp(floor, 0.05, 1.0);
  Set(pinned_ > 0 ? pinned_ : fraction_);
}

void ResolutionGovernor::Pin(double fraction) {
  pinned_ = fraction > 0 ? std::min(fraction, 1.0) : 0;
  if (pinned_ > 0) Set(pinned_);
  frames_ = longFrames_ = 0;
}

void ResolutionGovernor::Set(double fraction) { fraction_ = std::clamp(fraction, floor_, 1.0); }

bool ResolutionGovernor::Frame(double intervalMs) {
  if (pinned_ > 0 || intervalMs > kStallMs) return false;
  ++frames_;
  if (intervalMs > kLongFrameMs) ++longFrames_;
  if (frames_ < kWindow) return false;
  const bool slow = longFrames_ > kLongAllowed;
  frames_ = longFrames_ = 0;
  const double before = fraction_;
  if (slow) {
    // A step up that did not hold is taken back, and the next try waits twice as long.
    if (probing_) quietNeeded_ = std::min(quietNeeded_ * 2, kMaxQuietNeeded);
    probing_ = false;
    quietWindows_ = 0;
    Set(fraction_ * kStep);
  } else {
    probing_ = false;
    if (fraction_ < 1 && ++quietWindows_ >= quietNeeded_) {
      quietWindows_ = 0;
      probing_ = true;
      Set(fraction_ / kStep > 0.97 ? 1.0 : fraction_ / kStep);
    }
  }
  return fraction_ != before;
}

}  // namespace platform
