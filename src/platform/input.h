#pragma once
// The input of one update tick as a plain struct: the window layer fills it from SDL at the start
// of every tick, tests write it directly.
namespace platform {

enum Key {
  KeyEnter, KeyUp, KeyDown, KeyLeft, KeyRight, KeyW, KeyA, KeyS, KeyD,
  KeyF1, KeyF2, KeyF3, KeyCtrl, KeySpace,
  KeyCount
};

struct InputState {
  bool keys[KeyCount] = {};
  // Logical pixels; a pointer outside the picture reads far outside the screen so it hits nothing.
  int mouseX = -10000, mouseY = -10000;
  bool mouseL = false, mouseM = false, mouseR = false;
  // Wheel movement of this tick; positive Y is away from the user.
  double wheelX = 0, wheelY = 0;
};

InputState& Input();
inline bool KeyHeld(Key k) { return Input().keys[k]; }

}  // namespace platform
