#include "input/sameinp/sameinp.h"

#include <vector>

#include "input/getkey/getkey.h"
#include "input/getmus/getmus.h"

namespace sameinp {

bool SameMouseL = false;

namespace {
int sameMouseSign = 0;

struct Press {
  int x, y;
};
// Left presses of the ticks since the last drawn frame, oldest first.
std::vector<Press> framePresses;
bool pressedThisTick = false;
}  // namespace

void MouseInput() {
  getmus::MouseInput();
  SameMouseL = getkey::JstBool(getmus::MouseL, sameMouseSign);
  pressedThisTick = SameMouseL;
  if (SameMouseL) framePresses.push_back({getmus::MouseX, getmus::MouseY});
}

void MouseInvalid() {
  getmus::MouseInvalid();
  // A press the lock swallowed is not kept for the frame either.
  if (pressedThisTick && !framePresses.empty()) framePresses.pop_back();
  pressedThisTick = false;
  SameMouseL = false;
}

void FrameInput() {
  getmus::FrameInput();
  pressedThisTick = false;
  SameMouseL = !framePresses.empty();
  if (!SameMouseL) return;
  getmus::MouseX = framePresses.front().x;
  getmus::MouseY = framePresses.front().y;
  framePresses.erase(framePresses.begin());
}

}  // namespace sameinp
