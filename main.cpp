// corvale: the entry routine. It prepares every shared resource in a fixed order and hands the
// one Game to the window's loop.
#include <string>

#include "background/background.h"
#include "effects/effects.h"
#include "fontctrl/fontctrl.h"
#include "mainlottery/mainlottery.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/fatal.h"
#include "platform/png.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "show/show.h"
#include "show/showkage/showkage.h"
#include "sound/sound.h"
#include "soundop/soundop.h"

namespace {

constexpr int GameX = 640;
constexpr int GameY = 480;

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

// One-time set-up of every module, each after the modules it uses.
void InitModules() {
  sound::Init();
  platform::InitVideo();
  show::Init();
  background::Init();
  effects::Init();
  mainlottery::Init();
}

}  // namespace

int main() {
  InitModules();

  const auto regular = show::RegularFontBytes();
  const auto heavy = show::HeavyFontBytes();
  platform::OpenWindow(GameX, GameY, "corvale", true);
  static mainlottery::Data data;
  Game game(&data);
  selectF::Finit(regular, heavy);
  soundop::BattEm = platform::Asset;
  soundop::SoundsInit();
  seats::Finit(regular);
  effects::Finit(regular, heavy);
  fontctrl::Finit(heavy, regular);
  showkage::LoadAllKage();
  data.OpenningInit();

  platform::Pixels icon;
  std::string error;
  if (platform::DecodePng(platform::Asset("corvale_icon.png"), &icon, &error)) {
    platform::SetWindowIcon(icon.width, icon.height, icon.rgba.data());
  }
  platform::Run(game);
  return 0;
}
