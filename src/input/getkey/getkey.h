#pragma once
// The keys the program reacts to, the gate that blocks them, and the press-edge detector.
namespace getkey {

enum { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, ALLDIR = 4 };

extern bool Decide;             // Enter held
extern bool Direction[ALLDIR];  // arrows or W/S/A/D held
extern bool F1, F2, F3;

void KeyInput();
// At the start of a drawn frame: the flags as the frame is to see them. Presses made in the ticks
// since the last frame are kept for it, so none is lost when several ticks run before one frame.
void FrameInput();
void SetInputable(bool on);
bool Inputable();

// Advances the caller's press counter (0 released, 1 first tick, 2 held on) and reports
// whether this call is the first of a press.
bool JstBool(bool b, int& bjst);

}  // namespace getkey
