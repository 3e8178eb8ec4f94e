#include "input/sameinp/sameinp.h"

#include <vector>

#include "input/getkey/getkey.h"
#include "platform/window/input.h"

namespace sameinp {

namespace {
Pointer pointer;
int pressCounter = 0;

struct Press {
  int x, y;
};
// Left presses of the ticks since the last drawn frame, oldest first.
std::vector<Press> framePresses;
// Steps turned in the ticks since the last drawn frame.
double frameWheel = 0;

void PointerInput() {
  const platform::InputState& in = platform::Input();
  pointer.x = in.mouseX;
  pointer.y = in.mouseY;
  pointer.held = in.mouseL;
  pointer.wheelY = in.wheelY;
  frameWheel += in.wheelY;
  pointer.pressed = getkey::JstBool(pointer.held, pressCounter);
  if (pointer.pressed) framePresses.push_back({pointer.x, pointer.y});
}

void Lock() {
  // A press the lock swallowed is not kept for the frame either.
  if (pointer.pressed && !framePresses.empty()) framePresses.pop_back();
  pointer.held = false;
  pointer.pressed = false;
}
}  // namespace

const Pointer& Mouse() { return pointer; }

void TickInput(bool locked) {
  PointerInput();
  getkey::KeyInput();
  getkey::SetInputable(!locked);
  if (locked) Lock();
}

void FrameInput() {
  pointer.wheelY = frameWheel;
  frameWheel = 0;
  pointer.pressed = !framePresses.empty();
  if (pointer.pressed) {
    pointer.x = framePresses.front().x;
    pointer.y = framePresses.front().y;
    framePresses.erase(framePresses.begin());
  }
  getkey::FrameInput();
}

}  // namespace sameinp
