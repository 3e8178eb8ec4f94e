#pragma once
// The whole program in a test: a scratch classroom folder, the real start-up, and steps of one
// update tick plus one drawn frame with scripted input.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "mainlottery/mainlottery.h"
#include "platform/window/input.h"

namespace world {

// A temporary working folder with the logo, data/ holding the given rosters (name, bytes) and an
// empty output/; the process changes into it. The folder is removed by the next call or at the
// end of the process.
std::filesystem::path MakeClassroom(const std::vector<std::pair<std::string, std::string>>& rosters);

// Starts every module as the entry routine does (headless) and returns the one Data record.
mainlottery::Data& Boot(int w = 640, int h = 480);

// How update ticks and drawn frames interleave: after every `ticks` ticks, `frames` frames (one and
// one unless set), as a busy machine or a fast display would run them.
void SetPace(int ticks, int frames);
// Whether each drawn frame ends as it does in a window on a display: presented, and finished
// before the next one starts (a software-rendered window waits for the frame to copy it out).
// The default submits the drawing only, so the tests can read the frame back.
void SetPresent(bool present);
// One update tick, `n` times, each followed by the frames the pace asks for.
void Step(int n = 1);
// Steps until `done` holds (checked before each step) or `limit` steps; returns the steps taken.
template <class F>
int StepUntil(F done, int limit) {
  int steps = 0;
  while (!done() && steps < limit) {
    Step();
    ++steps;
  }
  return steps;
}

// Input is scripted per tick: a tap or click is down for one tick and up for the next.
void Hold(platform::Key k);
void Release(platform::Key k);
// Held for one step, then released for one step.
void Tap(platform::Key k);
void MoveMouse(int x, int y);
// The left button down at (x, y) for one step, then up for one step.
void Click(int x, int y);
void Wheel(double y);  // one tick of wheel movement
// A file dropped onto the window: the drop goes through the window's own events as a teacher's
// does, then one step.
void DropFile(const std::string& path);

std::string ReadFile(const std::filesystem::path& p);

}  // namespace world
