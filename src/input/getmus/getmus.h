#pragma once
// Cursor (logical pixels), mouse buttons and the wheel of the current tick.
namespace getmus {

extern int MouseX, MouseY;
extern bool MouseL, MouseMid, MouseR;
extern double WheelX, WheelY;

void MouseInput();
// At the start of a drawn frame: the wheel becomes every step turned since the last frame.
void FrameInput();
void MouseInvalid();

}  // namespace getmus
