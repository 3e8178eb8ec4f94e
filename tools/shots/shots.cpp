// Screenshots of the program's screens for the README, taken through the real update and draw
// steps with scripted input, headless.
//   build/tools/corvale_shots <out dir> [WxH] [seed]
// With a seed the seating is drawn the same every time, so two builds' screenshots (under a clock
// that stands still) can be compared pixel for pixel; the saved chart is then copied out too.
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/effects.h"
#include "platform/window/window.h"
#include "platform/gpu/gpu.h"
#include "platform/files/png.h"
#include "platform/base/random.h"
#include "seats/seats.h"
#include "startup.h"
#include "world/world.h"

using namespace world;

namespace {
std::string outDir;

void Shot(const char* name) {
  const platform::ScreenMap& m = platform::CurrentMap();
  platform::Pixels px;
  px.width = m.deviceW;
  px.height = m.deviceH;
  px.rgba = platform::ReadPixels(platform::Screen(), 0, 0, m.deviceW, m.deviceH);
  for (size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;
  std::string error;
  std::string path = outDir + "/" + name + ".png";
  if (!platform::EncodePngFile(path, px, &error)) std::fprintf(stderr, "%s\n", error.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  // Resolved now: the world below changes into a scratch classroom.
  outDir = std::filesystem::absolute(argc > 1 ? argv[1] : ".").string();
  int w = 640, h = 480;
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &w, &h);
  const bool seeded = argc > 3;
  if (seeded) platform::ShuffleSource().seed(std::strtoull(argv[3], nullptr, 10));
  std::string names = "佐藤 陽菜\n鈴木 大翔\n高橋 結衣\n田中 蓮\n伊藤 さくら\n渡辺 湊\n山本 陽葵\n中村 悠真\n"
                      "小林 凛\n加藤 蒼\n吉田 芽依\n山田 樹\n佐々木 結菜\n山口 颯太\n𠮷田 葵\n髙木 翔\n";
  MakeClassroom({{"3年2組.txt", names}, {"げんきクラブ.txt", "あおい\n"}});
  Boot(w, h);
  Step(60);
  Shot("title");
  Tap(platform::KeyEnter);
  Step(40);
  Shot("edit-banner");
  Step(70);
  Tap(platform::KeyUp);
  Tap(platform::KeyLeft);
  Click(100, 100);
  Click(420, 250);
  Step(5);
  Shot("edit");
  Tap(platform::KeyEnter);
  Step(5);
  Shot("list");
  Tap(platform::KeyEnter);
  Step(110);
  Shot("draw");
  Tap(platform::KeyEnter);
  Step(60);
  Shot("reveal-name");
  Step(120);
  Shot("reveal-ball");
  Step(60);
  Shot("reveal-flash");
  StepUntil([] { return effects::CheckEffectEnd(); }, 2000);
  Step(20);
  Shot("reveal-wedge");
  Step();
  Tap(platform::KeyEnter);
  Step(30);
  platform::Input().keys[platform::KeyCtrl] = true;
  Tap(platform::KeyEnter);
  platform::Input().keys[platform::KeyCtrl] = false;
  Step(230);
  Shot("reveal-all");
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, 2000);
  Step(20);
  Hold(platform::KeyEnter);
  Step(100);
  Release(platform::KeyEnter);
  Step(5);
  Shot("finished");
  // The teacher's hand: a desk picked, then traded with another, halfway through the glide.
  Click(200, 100);
  Step(5);
  Shot("finished-pick");
  Click(300, 300);
  Step(6);
  Shot("finished-slide");
  // The printable chart saved beside the CSV: its first page, as a teacher would print it.
  const std::string page = "pdftoppm -png -r 80 -f 1 -l 1 -singlefile output/1_output.pdf '" + outDir + "/chart-page1'";
  if (std::system(page.c_str()) != 0) std::fprintf(stderr, "pdftoppm could not render output/1_output.pdf\n");
  if (seeded) {
    for (const char* file : {"1_output.csv", "1_output.pdf"}) {
      std::error_code ec;
      std::filesystem::copy_file(std::string("output/") + file, outDir + "/" + file,
                                 std::filesystem::copy_options::overwrite_existing, ec);
    }
  }
  entry::Shutdown();
  return 0;
}
