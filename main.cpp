// corvale: the entry routine. It prepares every shared resource in a fixed order and hands the
// one Game to the window's loop until the window is closed.
#include "mainlottery/mainlottery.h"
#include "platform/app.h"
#include "startup.h"

namespace {

class Game : public platform::Game {
 public:
  explicit Game(mainlottery::Data* data) : mainLotteryData(data) {}
  void Update() override { mainLotteryData->UpdateL(); }
  // The logical screen never changes size: the window layer scales it into whatever size the
  // window has, so there is no layout callback here.
  void Draw(platform::Image* screen) override { mainLotteryData->DrawL(screen); }

 private:
  mainlottery::Data* mainLotteryData;
};

}  // namespace

int main() {
  entry::InitModules();
  static mainlottery::Data data;
  Game game(&data);
  entry::Prepare(&data);
  platform::Run(game);
  entry::Shutdown();
  return 0;
}
