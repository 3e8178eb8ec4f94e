#include "startup.h"

#include <string>

#include "background/background.h"
#include "effects/effects.h"
#include "fontctrl/fontctrl.h"
#include "platform/window/window.h"
#include "platform/files/assets.h"
#include "platform/files/png.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "show/show.h"
#include "show/showkage/showkage.h"
#include "sound/sound.h"
#include "soundop/soundop.h"

namespace entry {

namespace {
constexpr char kIconAsset[] = "corvale_icon.png";
bool restPrepared = false;
}  // namespace

void InitModules(int w, int h) {
  platform::InitPlatform();
  // The logo and the icon are inflated on a second core while the window and the GL driver are
  // made.
  platform::DecodePngFileAhead(mainlottery::kLogoFile);
  platform::DecodePngAhead(platform::Asset(kIconAsset));
  platform::InitVideo(w, h);
  show::Init();
  background::Init();
  mainlottery::Init();
}

void Prepare(mainlottery::Data* data) {
  const auto regular = show::RegularFontBytes();
  const auto heavy = show::HeavyFontBytes();
  platform::OpenWindow(GameX, GameY, "corvale", true);
  selectF::Finit(regular, heavy);
  soundop::BattEm = platform::Asset;
  seats::Finit(regular);
  effects::Finit(regular, heavy);
  fontctrl::Finit(heavy, regular);
  showkage::LoadAllKage();
  data->OpenningInit();
}

void PrepareRest() {
  if (restPrepared) return;
  restPrepared = true;
  // The shipped icon always decodes; should it not, the window keeps the system's icon.
  platform::Pixels icon;
  std::string error;
  if (platform::DecodePng(platform::Asset(kIconAsset), &icon, &error)) {
    platform::SetWindowIcon(icon.width, icon.height, icon.rgba.data());
  }
  effects::Init();
  sound::Init();
  // Until now every sound was empty and so skipped; the music starts here.
  soundop::SoundsInit();
}

void Shutdown() {
  // PrepareRest, backwards.
  soundop::SoundsQuit();
  sound::Quit();
  // Prepare, backwards; effects::Quit also lets go of PrepareRest's images.
  showkage::Quit();
  fontctrl::Quit();
  effects::Quit();
  seats::Quit();
  selectF::Quit();
  // InitModules, backwards.
  mainlottery::Quit();
  show::Quit();
  platform::CloseVideo();
  restPrepared = false;
}

}  // namespace entry
