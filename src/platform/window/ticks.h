#pragma once
// The fixed update clock every edition's loop shares: 60 ticks a second of real time, however
// often frames are drawn, catching up a little after a stall but not for ever.
#include <algorithm>

namespace platform {

class TickClock {
 public:
  static constexpr double kTick = 1.0 / 60.0;
  // After a stall (a dragged window, a slow disk, a hidden browser tab) at most this much
  // time is made up in ticks; the rest is dropped.
  static constexpr double kMaxCatchUp = 0.25;

  explicit TickClock(double nowSeconds) : last_(nowSeconds) {}

  // The number of update ticks due before the frame drawn at `nowSeconds`.
  int Due(double nowSeconds) {
    accumulator_ = std::min(accumulator_ + (nowSeconds - last_), kMaxCatchUp);
    last_ = nowSeconds;
    int ticks = 0;
    while (accumulator_ >= kTick) {
      accumulator_ -= kTick;
      ++ticks;
    }
    return ticks;
  }

 private:
  double last_;
  double accumulator_ = kTick;  // the first frame follows one update
};

}  // namespace platform
