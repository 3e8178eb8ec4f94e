/*
 * Copies the mouse state of each tick into shared variables and sums the wheel steps, which
 * FrameInput hands to the drawn frame and then zeroes so that no step counts twice.
 */
#include "input/getmus/getmus.h"

#include "platform/window/input.h"

namespace getmus {

int MouseX = -10000, MouseY = -10000;
bool MouseL = false, MouseMid = false, MouseR = false;
double WheelX = 0, WheelY = 0;

namespace {
// Steps turned in the ticks since the last drawn frame.
double frameWheelX = 0, frameWheelY = 0;
}  // namespace

void MouseInput() {
  const platform::InputState& in = platform::Input();
  MouseX = in.mouseX;
  MouseY = in.mouseY;
  MouseL = in.mouseL;
  MouseR = in.mouseR;
  MouseMid = in.mouseM;
  WheelX = in.wheelX;
  WheelY = in.wheelY;
  frameWheelX += WheelX;
  frameWheelY += WheelY;
}

void FrameInput() {
  WheelX = frameWheelX;
  WheelY = frameWheelY;
  frameWheelX = frameWheelY = 0;
}

// Lasts only until the next MouseInput copies the buttons again.
void MouseInvalid() {
  MouseL = false;
  MouseMid = false;
  MouseR = false;
}

}  // namespace getmus
