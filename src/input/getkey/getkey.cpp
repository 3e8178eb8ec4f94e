#include "input/getkey/getkey.h"

#include "platform/input.h"

namespace getkey {

bool Decide = false;
bool Direction[ALLDIR] = {};
bool F1 = false, F2 = false, F3 = false;

namespace {
bool inputable = true;

bool ArrowOrLetter(platform::Key arrow, platform::Key letter) {
  // The letter is only looked at when the arrow is up, so both together are one level.
  if (platform::KeyHeld(arrow)) return true;
  return platform::KeyHeld(letter);
}
}  // namespace

void KeyInput() {
  using namespace platform;
  Decide = KeyHeld(KeyEnter) && inputable;
  Direction[UP] = ArrowOrLetter(KeyUp, KeyW) && inputable;
  Direction[DOWN] = ArrowOrLetter(KeyDown, KeyS) && inputable;
  Direction[LEFT] = ArrowOrLetter(KeyLeft, KeyA) && inputable;
  Direction[RIGHT] = ArrowOrLetter(KeyRight, KeyD) && inputable;
  F1 = KeyHeld(KeyF1) && inputable;
  F2 = KeyHeld(KeyF2) && inputable;
  F3 = KeyHeld(KeyF3) && inputable;
}

void SetInputable(bool on) { inputable = on; }
bool Inputable() { return inputable; }

bool JstBool(bool b, int& bjst) {
  if (!b) {
    bjst = 0;
  } else if (bjst < 2) {
    bjst += 1;
  }
  return bjst == 1;
}

}  // namespace getkey
