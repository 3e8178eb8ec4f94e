#pragma once
// Cursor (logical pixels), mouse buttons and the wheel of the current tick.
namespace getmus {

extern int MouseX, MouseY;
extern bool MouseL, MouseMid, MouseR;
extern double WheelX, WheelY;

void MouseInput();
void MouseInvalid();

}  // namespace getmus
