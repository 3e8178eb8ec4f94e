/*
 * Runs the program in-process under scripted input: Step ticks the record that Boot prepared and
 * draws frames at the set pace. Hold, Release and MoveMouse only change the shared input state,
 * which lasts until changed again; Tap, Click, Wheel and DropFile also step, so a tick sees their
 * input. Boot must come before any step, because Step uses its record unchecked.
 */
#include "world/world.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "loadnames/loadnames.h"
#include "outputf/outputf.h"
#include "platform/window/window.h"
#include "platform/gpu/gpu.h"
#include "startup.h"
#include "world/scratch_dir.h"

namespace world {

namespace fs = std::filesystem;

namespace {
mainlottery::Data* data = nullptr;
// The current classroom; replaced by the next one, removed at the end of the process.
std::unique_ptr<testsupport::ScratchDir> classroom;
int ticksPerRound = 1, framesPerRound = 1, ticksSinceFrame = 0;
bool presentFrames = false;
}

fs::path MakeClassroom(const std::vector<std::pair<std::string, std::string>>& rosters) {
  // The old folder must go first: while it exists, a new one would be made inside it and be
  // deleted along with it.
  classroom.reset();
  classroom = std::make_unique<testsupport::ScratchDir>("world");
  const fs::path dir = classroom->path();
  fs::copy_file(fs::path(CORVALE_SOURCE_DIR) / "classroom" / mainlottery::kLogoFile, dir / mainlottery::kLogoFile);
  fs::create_directory(dir / loadnames::kFolder);
  fs::create_directory(dir / outputf::kFolder);
  for (const auto& [name, bytes] : rosters) {
    std::ofstream(dir / loadnames::kFolder / name, std::ios::binary) << bytes;
  }
  fs::current_path(dir);
  return dir;
}

mainlottery::Data& Boot(int w, int h) {
  // The final 0 keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  static mainlottery::Data d;
  entry::InitModules(w, h);
  entry::Prepare(&d);
  entry::PrepareRest();
  data = &d;
  return d;
}

void SetPace(int ticks, int frames) {
  ticksPerRound = ticks;
  framesPerRound = frames;
  // A new pace starts with a full round, whatever ticks were already counted.
  ticksSinceFrame = 0;
}

void SetPresent(bool present) { presentFrames = present; }

void Step(int n) {
  for (int i = 0; i < n; ++i) {
    data->UpdateL();
    // Wheel movement counts for one tick only, unlike keys and buttons, which stay down until
    // released.
    platform::Input().wheelX = platform::Input().wheelY = 0;
    // With SetPace(3, 2), ticks one and two draw nothing and the third draws two frames.
    if (++ticksSinceFrame < ticksPerRound) continue;
    ticksSinceFrame = 0;
    for (int f = 0; f < framesPerRound; ++f) {
      platform::BeginFrame();
      data->DrawL(platform::Screen());
      if (presentFrames) {
        platform::EndFrame();
        platform::FinishGpu();
      } else {
        platform::FlushDrawing();
      }
    }
  }
}

void Hold(platform::Key k) { platform::Input().keys[k] = true; }
void Release(platform::Key k) { platform::Input().keys[k] = false; }

void Tap(platform::Key k) {
  Hold(k);
  Step();
  Release(k);
  Step();
}

void MoveMouse(int x, int y) {
  platform::Input().mouseX = x;
  platform::Input().mouseY = y;
}

void Click(int x, int y) {
  MoveMouse(x, y);
  platform::Input().mouseL = true;
  Step();
  platform::Input().mouseL = false;
  Step();
}

void Wheel(double y) {
  platform::Input().wheelY = y;
  Step();
}

void DropFile(const std::string& path) {
  platform::SimulateFileDrop(path);
  platform::PumpOtherEvents();
  Step();
}

// A file that can't be opened gives an empty string, just as an empty file does.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace world
