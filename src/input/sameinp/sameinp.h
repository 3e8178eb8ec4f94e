#pragma once
// Polls the mouse and derives the left-button press edge.
namespace sameinp {

extern bool SameMouseL;

void MouseInput();
// At the start of a drawn frame: the next left press not yet seen by a frame, with the cursor where
// it was pressed, so a click is neither lost nor seen twice whatever the ticks per frame. Also
// the wheel of the ticks since the last frame.
void FrameInput();
// Clears the buttons and the edge for this tick; the press counter keeps counting, so a button
// held through a lock gives no edge until it is pressed again.
void MouseInvalid();

}  // namespace sameinp
