#pragma once
// The one way in for a click, a key or the wheel: each update tick samples the platform's input
// once (TickInput), each drawn frame takes what the ticks since the last one gathered
// (FrameInput), and every room reads the pointer from Mouse() and the keys from getkey.
namespace sameinp {

// The pointer as the step reading it is to see it: in an update tick, that tick's; in a drawn
// frame, the frame's.
struct Pointer {
  // Logical pixels; a pointer outside the picture reads far outside the screen so it hits nothing.
  int x = -10000, y = -10000;
  bool held = false;     // the left button is down
  bool pressed = false;  // the left button's press edge
  double wheelY = 0;     // whole wheel steps, positive away from the user
};
const Pointer& Mouse();

// One update tick: the pointer (its press edge counted from tick to tick), then the keys. While
// `locked` the rooms see neither the buttons nor a press, and the keys are gated from the next
// tick on; the press counter keeps counting, so a button held through a lock gives no edge until
// it is pressed again.
void TickInput(bool locked);
// At the start of a drawn frame: the next left press not yet seen by a frame, with the pointer
// where it was pressed, so a click is neither lost nor seen twice whatever the ticks per frame;
// the wheel of the ticks since the last frame; and the keys as the frame is to see them.
void FrameInput();

}  // namespace sameinp
