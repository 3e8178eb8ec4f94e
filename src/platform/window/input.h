#pragma once
// The input of one update tick as a plain struct. Each edition's loop notes the events it gets
// between ticks and hands over the held state once per tick (SampleTick); tests write the struct
// directly.
#include <string>
#include <vector>

namespace platform {

enum Key {
  KeyEnter, KeyUp, KeyDown, KeyLeft, KeyRight, KeyW, KeyA, KeyS, KeyD,
  KeyF1, KeyF2, KeyF3, KeyCtrl, KeySpace,
  KeyZ, KeyY, KeyShift, KeyEscape,
  // Commands without a key of their own on every keyboard: the browser's bar presses them.
  KeyUndo, KeyRedo,
  KeyCount
};

struct InputState {
  bool keys[KeyCount] = {};
  // Logical pixels; a pointer outside the picture reads far outside the screen so it hits nothing.
  int mouseX = -10000, mouseY = -10000;
  bool mouseL = false, mouseM = false, mouseR = false;
  // Whole wheel steps of this tick; positive Y is away from the user.
  double wheelX = 0, wheelY = 0;
};

InputState& Input();
inline bool KeyHeld(Key k) { return Input().keys[k]; }

// Events as the backend receives them between two ticks.
void NoteKeyDown(Key k);
void NoteLeftDown();
// Wheel motion in steps, fractions included (touchpads send a little at a time).
void NoteWheel(double dx, double dy);
// A file dropped onto the window, by its path; kept until the program takes it.
void NoteDroppedFile(std::string path);
// The files dropped since the last call, in the order they came.
std::vector<std::string> TakeDroppedFiles();
// Fills Input() for one tick from the state the backend polled. A key or the left button that went
// down since the last tick reads held for this tick even if it is already up again. The wheel
// moves by whole steps; what is left of a step is carried over to the next tick.
void SampleTick(const InputState& polled);

// A level sampled every tick and read once per drawn frame. However many ticks run between two
// frames, every press shows to the frame as its own rise, and no press shows twice: one that
// began and ended between two frames shows for one frame; a release and a new press between two
// frames show as one frame released and the next pressed. With one tick per frame the frame sees
// exactly the tick's level.
class FrameLatch {
 public:
  void Tick(bool level);
  bool Frame();

 private:
  bool last_ = false;   // the level of the last tick
  bool shown_ = false;  // what the last frame saw
  bool fell_ = false;   // released since the press the frame saw
  int presses_ = 0;     // presses the frames have not seen yet
};

}  // namespace platform
