#include "startup.h"

#include <string>

#include "background/background.h"
#include "effects/effects.h"
#include "fontctrl/fontctrl.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/png.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "show/show.h"
#include "show/showkage/showkage.h"
#include "sound/sound.h"
#include "soundop/soundop.h"

namespace entry {

namespace {
constexpr char kIconAsset[] = "corvale_icon.png";
}  // namespace

void InitModules(int w, int h) {
  sound::Init();
  // The logo and the icon are inflated on a second core while the window and the GL driver are
  // made. Not before the sound output: opening it can start a helper process (D-Bus's autolaunch,
  // where no session bus runs), and a process forked while the worker holds the allocator's lock
  // can hang before it ever runs the helper; the sanitizer build did, one start in a few.
  platform::DecodePngFileAhead(mainlottery::kLogoFile);
  platform::DecodePngAhead(platform::Asset(kIconAsset));
  platform::InitVideo(w, h);
  show::Init();
  background::Init();
  effects::Init();
  mainlottery::Init();
}

void Prepare(mainlottery::Data* data) {
  const auto regular = show::RegularFontBytes();
  const auto heavy = show::HeavyFontBytes();
  platform::OpenWindow(GameX, GameY, "corvale", true);
  selectF::Finit(regular, heavy);
  soundop::BattEm = platform::Asset;
  soundop::SoundsInit();
  seats::Finit(regular);
  effects::Finit(regular, heavy);
  fontctrl::Finit(heavy, regular);
  showkage::LoadAllKage();
  data->OpenningInit();

  // The shipped icon always decodes; should it not, the window keeps the system's icon.
  platform::Pixels icon;
  std::string error;
  if (platform::DecodePng(platform::Asset(kIconAsset), &icon, &error)) {
    platform::SetWindowIcon(icon.width, icon.height, icon.rgba.data());
  }
}

void Shutdown() {
  // Prepare, backwards.
  showkage::Quit();
  fontctrl::Quit();
  effects::Quit();
  seats::Quit();
  soundop::SoundsQuit();
  selectF::Quit();
  // InitModules, backwards.
  mainlottery::Quit();
  show::Quit();
  platform::CloseVideo();
  sound::Quit();
}

}  // namespace entry
