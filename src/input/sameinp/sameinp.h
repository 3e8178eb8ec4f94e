#pragma once
// Polls the mouse and derives the left-button press edge.
namespace sameinp {

extern bool SameMouseL;

void MouseInput();
// Clears the buttons and the edge for this tick; the press counter keeps counting, so a button
// held through a lock gives no edge until it is pressed again.
void MouseInvalid();

}  // namespace sameinp
