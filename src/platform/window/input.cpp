#include "platform/window/input.h"

#include <cmath>
#include <utility>

// What every edition shares of input: the state of the tick, events latched between ticks, the
// wheel's fractional carry, and the latch that keeps presses for the drawn frame.
namespace platform {

namespace {
InputState input;
bool pressedKeys[KeyCount] = {};
bool pressedLeft = false;
double wheelCarryX = 0, wheelCarryY = 0;
std::vector<std::string> droppedFiles;

// The whole steps of `carry`, toward zero; the fraction stays in `carry`. The nudge keeps ten
// tenths of a step from summing to just under one.
double WholeSteps(double* carry) {
  const double whole = std::trunc(*carry + (*carry >= 0 ? 1e-9 : -1e-9));
  *carry -= whole;
  return whole;
}
}  // namespace

InputState& Input() { return input; }

void NoteKeyDown(Key k) { pressedKeys[k] = true; }
void NoteLeftDown() { pressedLeft = true; }

void NoteWheel(double dx, double dy) {
  wheelCarryX += dx;
  wheelCarryY += dy;
}

void NoteDroppedFile(std::string path) { droppedFiles.push_back(std::move(path)); }

std::vector<std::string> TakeDroppedFiles() { return std::exchange(droppedFiles, {}); }

void SampleTick(const InputState& polled) {
  input = polled;
  for (int k = 0; k < KeyCount; ++k) {
    input.keys[k] = polled.keys[k] || pressedKeys[k];
    pressedKeys[k] = false;
  }
  input.mouseL = polled.mouseL || pressedLeft;
  pressedLeft = false;
  input.wheelX = WholeSteps(&wheelCarryX);
  input.wheelY = WholeSteps(&wheelCarryY);
}

void FrameLatch::Tick(bool level) {
  if (level && !last_) ++presses_;
  if (!level && last_) fell_ = true;
  last_ = level;
}

bool FrameLatch::Frame() {
  if (shown_) {
    // The press the last frame saw has ended, or another began: show the release first.
    if (fell_ || presses_ > 0) {
      shown_ = false;
      fell_ = false;
    }
  } else if (presses_ > 0) {
    --presses_;
    shown_ = true;
    fell_ = presses_ > 0 || !last_;
  }
  return shown_;
}

}  // namespace platform
