// corvale: the entry routine. It prepares every shared resource in a fixed order and hands the
// one Game to the window's loop until the window is closed.
#include <cstdio>
#include <string_view>

#include "loadnames/loadnames.h"
#include "mainlottery/mainlottery.h"
#include "outputf/outputf.h"
#include "platform/files/files.h"
#include "platform/window/window.h"
#include "startup.h"

namespace {

class Game : public platform::Game {
 public:
  explicit Game(mainlottery::Data* data) : mainLotteryData(data) {}
  void Update() override { mainLotteryData->UpdateL(); }
  // The logical screen never changes size: the window layer scales it into whatever size the
  // window has, so there is no layout callback here.
  void Draw(platform::Image* screen) override { mainLotteryData->DrawL(screen); }
  void Presented() override { entry::PrepareRest(); }

 private:
  mainlottery::Data* mainLotteryData;
};

constexpr const char* kUsage =
    "usage: corvale [--fullscreen]\n"
    "  --fullscreen  start in fullscreen (F11 or Alt+Enter switches at any time)\n"
    "Start it in the folder that holds tovalo_app_logo.png, data/ and output/.\n";

}  // namespace

int main(int argc, char** argv) {
  // Read before anything starts, so a mistyped shortcut says so at once instead of opening.
  bool fullscreen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--fullscreen") {
      fullscreen = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "corvale: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }

  // The browser lays in the rosters and charts it kept from earlier visits before anything reads them.
  platform::OpenTeacherFolders(loadnames::kFolder, outputf::kFolder);
  entry::InitModules();
  static mainlottery::Data data;
  Game game(&data);
  entry::Prepare(&data);
  if (fullscreen) platform::SetFullscreen(true);
  platform::Run(game);
  entry::Shutdown();
  return 0;
}
