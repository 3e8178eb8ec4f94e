/*
 * Samples the keys into flags every tick and feeds the same levels to latches, from which
 * FrameInput refills the flags for a drawn frame. The next KeyInput overwrites them with that
 * tick's levels.
 */
#include "input/getkey/getkey.h"

#include "platform/window/input.h"

namespace getkey {

bool Decide = false;
bool Direction[ALLDIR] = {};
bool F1 = false, F2 = false, F3 = false;

namespace {
bool inputable = true;
platform::FrameLatch decideLatch, directionLatch[ALLDIR], f1Latch, f2Latch, f3Latch;

bool ArrowOrLetter(platform::Key arrow, platform::Key letter) {
  // The letter is only looked at when the arrow is up, so both together are one level.
  if (platform::KeyHeld(arrow)) return true;
  return platform::KeyHeld(letter);
}
}  // namespace

void KeyInput() {
  using namespace platform;
  // A closed gate makes a held key read as released, here and in the latches, so reopening it
  // during a hold looks like a fresh press to JstBool.
  Decide = KeyHeld(KeyEnter) && inputable;
  Direction[UP] = ArrowOrLetter(KeyUp, KeyW) && inputable;
  Direction[DOWN] = ArrowOrLetter(KeyDown, KeyS) && inputable;
  Direction[LEFT] = ArrowOrLetter(KeyLeft, KeyA) && inputable;
  Direction[RIGHT] = ArrowOrLetter(KeyRight, KeyD) && inputable;
  F1 = KeyHeld(KeyF1) && inputable;
  F2 = KeyHeld(KeyF2) && inputable;
  F3 = KeyHeld(KeyF3) && inputable;
  decideLatch.Tick(Decide);
  for (int d = 0; d < ALLDIR; ++d) directionLatch[d].Tick(Direction[d]);
  f1Latch.Tick(F1);
  f2Latch.Tick(F2);
  f3Latch.Tick(F3);
}

void FrameInput() {
  Decide = decideLatch.Frame();
  for (int d = 0; d < ALLDIR; ++d) Direction[d] = directionLatch[d].Frame();
  F1 = f1Latch.Frame();
  F2 = f2Latch.Frame();
  F3 = f3Latch.Frame();
}

void SetInputable(bool on) { inputable = on; }
bool Inputable() { return inputable; }

// Stopping the counter at 2 keeps a long hold from overflowing it: three calls with true leave 1,
// 2, 2, and only the first returns true.
bool JstBool(bool b, int& bjst) {
  if (!b) {
    bjst = 0;
  } else if (bjst < 2) {
    bjst += 1;
  }
  return bjst == 1;
}

}  // namespace getkey
