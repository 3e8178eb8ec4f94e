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

// The entry routine's preparation up to the loop: what the first frame needs (window, faces,
// shader, the Data record with the opening credit armed).
void Prepare(mainlottery::Data* data);

// The rest, once the first frame is on the screen, so that the title shows without waiting for
// it: the icon, the reveal's ball and star images, the sound output and the sounds, which start
// the music. Until then every sound is empty and the modules skip it. Only the first call acts.
void PrepareRest();

// Releases what InitModules, Prepare and PrepareRest made, in reverse order: the sounds and the
// audio output, faces, shader, images, fonts, and last the window and its GL context. Safe to
// call when only part of the start-up ran (tests start just what they need), and more than once.
void Shutdown();

}  // namespace entry
