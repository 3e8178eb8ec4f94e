#include "input/getmus/getmus.h"

#include "platform/input.h"

namespace getmus {

int MouseX = -10000, MouseY = -10000;
bool MouseL = false, MouseMid = false, MouseR = false;
double WheelX = 0, WheelY = 0;

void MouseInput() {
  const platform::InputState& in = platform::Input();
  MouseX = in.mouseX;
  MouseY = in.mouseY;
  MouseL = in.mouseL;
  MouseR = in.mouseR;
  MouseMid = in.mouseM;
  WheelX = in.wheelX;
  WheelY = in.wheelY;
}

void MouseInvalid() {
  MouseL = false;
  MouseMid = false;
  MouseR = false;
}

}  // namespace getmus
