// Frame cost of every screen of the program: update plus draw plus waiting for the GPU, per
// frame, as median and 99th percentile. Run by `./corvale.sh bench`.
//
//   corvale_bench WxH    (one window size per process: the offscreen surface cannot be resized)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "mainlottery/mainlottery.h"
#include "platform/gpu/gpu.h"
#include "platform/window/input.h"
#include "seats/seats.h"
#include "startup.h"
#include "world/world.h"

using namespace world;
using platform::Key;

namespace {

constexpr int kFrames = 300;

// One timed step: the update tick, the drawn frame and the GPU's work for it.
double TimedStep() {
  auto t0 = std::chrono::steady_clock::now();
  Step();
  platform::FinishGpu();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void Report(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  double median = ms[ms.size() / 2];
  double p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
  std::printf("| %-28s | %5zu | %7.2f | %7.2f |\n", name, ms.size(), median, p99);
  std::fflush(stdout);
}

std::vector<double> Frames(int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) ms.push_back(TimedStep());
  return ms;
}

enum Phase { kName, kBall, kFlash, kWedge, kPhases };
const char* kPhaseNames[kPhases] = {"reveal: name slide", "reveal: ball", "reveal: flash", "reveal: wedge"};

Phase PhaseNow(int speed) {
  if (effects::runName > 0) return kWedge;
  if (effects::lightProg * speed > 300) return kFlash;
  if (effects::nameProg * speed >= 700) return kBall;
  return kName;
}

}  // namespace

int main(int argc, char** argv) {
  int w = 640, h = 480;
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) {
    std::fprintf(stderr, "usage: %s WxH\n", argv[0]);
    return 2;
  }
  std::string names;
  for (int i = 0; i < 400; ++i) names += "生徒" + std::to_string(i + 1) + "\n";
  MakeClassroom({{"bench.txt", names}});
  Boot(w, h);

  std::printf("\nFrame cost at %d x %d (ms; update + draw + GPU finish)\n\n", w, h);
  std::printf("| %-28s | %5s | %7s | %7s |\n", "screen", "n", "median", "p99");
  std::printf("|------------------------------|-------|---------|---------|\n");

  Report("title", Frames(kFrames));
  Tap(platform::KeyEnter);
  Step(102);
  Report("edit room 5 x 6", Frames(kFrames));
  for (int i = 0; i < 15; ++i) Tap(platform::KeyDown);
  for (int i = 0; i < 14; ++i) Tap(platform::KeyRight);
  Report("edit room 20 x 20", Frames(kFrames));
  Tap(platform::KeyEnter);
  Report("roster list", Frames(kFrames));
  Tap(platform::KeyEnter);
  Step(102);
  Report("draw room idle (20 x 20)", Frames(kFrames));

  // Single reveals at speed 8 until every phase has enough frames; the wedge is held open.
  std::vector<double> phase[kPhases];
  while (phase[kName].size() < kFrames || phase[kBall].size() < kFrames || phase[kFlash].size() < kFrames ||
         phase[kWedge].size() < kFrames) {
    Tap(platform::KeyEnter);
    while (!effects::CheckEffectEnd() || phase[kWedge].size() < kFrames) {
      // The phase of the frame about to be drawn is the one its state shows now.
      Phase p = PhaseNow(8);
      phase[p].push_back(TimedStep());
      if (effects::CheckEffectEnd() && p == kWedge && phase[kWedge].size() >= kFrames) break;
    }
    Step();
    Tap(platform::KeyEnter);  // confirm
  }
  for (int p = 0; p < kPhases; ++p) Report(kPhaseNames[p], phase[p]);

  std::vector<double> all;
  platform::Input().keys[platform::KeyCtrl] = true;
  Hold(platform::KeyEnter);
  all.push_back(TimedStep());
  Release(platform::KeyEnter);
  platform::Input().keys[platform::KeyCtrl] = false;
  while (!seats::Fin(mainlottery::nowMenber)) all.push_back(TimedStep());
  Report("reveal-all", all);
  Report("finished chart", Frames(kFrames));

  // The teacher's hand: a desk picked, a second one traded with it, the names gliding; again and
  // again between the two front corners.
  std::vector<double> adjusting;
  const seats::Seat corners[2] = {{0, 0}, {0, seats::XnumMx - 1}};
  auto press = [&adjusting](seats::Seat s) {
    MoveMouse(seats::CellLeft(s.second) + seats::xsize / 2, seats::CellTop(s.first) + seats::ysize / 2);
    platform::Input().mouseL = true;
    adjusting.push_back(TimedStep());
    platform::Input().mouseL = false;
    adjusting.push_back(TimedStep());
  };
  while (adjusting.size() < kFrames) {
    press(corners[0]);
    for (int i = 0; i < 8; ++i) adjusting.push_back(TimedStep());  // picked, outlined
    press(corners[1]);
    while (seats::Sliding()) adjusting.push_back(TimedStep());
  }
  Report("finished chart: pick, slide", adjusting);

#ifndef __EMSCRIPTEN__
  // A page has no resident memory of its own to read.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\nPeak resident memory over every screen: %.1f MB\n", usage.ru_maxrss / 1024.0);
#endif
  entry::Shutdown();
  return 0;
}
