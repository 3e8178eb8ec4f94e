#pragma once
// The start-up order of the whole program, shared by the entry routine, the tests and the
// benchmark so that all three run exactly the same preparation.
#include "mainlottery/mainlottery.h"

namespace entry {

constexpr int GameX = 640;
constexpr int GameY = 480;

// One-time set-up of every module, each after the modules it uses. The window opens hidden at
// w x h; a missing logo ends the program here, before anything is shown.
void InitModules(int w = GameX, int h = GameY);

// The entry routine's preparation up to the loop: window, faces, sounds, shader, the Data record
// with the opening credit armed, the icon.
void Prepare(mainlottery::Data* data);

// Releases what InitModules and Prepare made, in reverse order: faces, shader, sounds, images,
// fonts, the window and its GL context, and last the audio output. Safe to call when only part
// of the start-up ran (tests start just what they need), and more than once.
void Shutdown();

}  // namespace entry
