#pragma once
// How finely the page draws: the fraction of the screen's real resolution its drawing buffer has.
// Where frames run long (a software renderer painting a projector's 1920 x 1080), fewer pixels
// keep the reveal smooth; where there is room again, the picture goes back to full sharpness. The
// browser scales the buffer to the canvas's box, so the picture's layout and its clicks do not
// change, only its fineness.
namespace platform {

class ResolutionGovernor {
 public:
  // The frames' pace the page aims for: anything slower than this is a frame run long.
  static constexpr double kLongFrameMs = 1000.0 / 55;
  // Each step down takes this much of the resolution; each step up gives it back.
  static constexpr double kStep = 0.8;

  // `floor` is the lowest fraction allowed: the one that still gives the 640 x 480 picture at
  // least one device pixel per logical pixel.
  void SetFloor(double floor);
  // The time since the last frame, in ms. Returns true when the fraction changed.
  bool Frame(double intervalMs);
  double Fraction() const { return fraction_; }
  // Pins the fraction (above the floor) and stops adapting; 0 adapts again. For tests.
  void Pin(double fraction);

 private:
  void Set(double fraction);

  double floor_ = 1;
  double fraction_ = 1;
  double pinned_ = 0;
  // The frames of the current window of frames and how many of them ran long.
  int frames_ = 0;
  int longFrames_ = 0;
  // Windows in a row without a long frame, and how many such windows must pass before the next
  // step up is tried: doubled each time a step up had to be taken back.
  int quietWindows_ = 0;
  int quietNeeded_ = 4;
  bool probing_ = false;  // the last change was a step up that the next window judges
};

}  // namespace platform
