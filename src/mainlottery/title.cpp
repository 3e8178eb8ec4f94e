/*
 * Shows the title room and waits for Enter or the start button. Either one resets the state of the
 * previous game through mustFirst and then opens the edit room with its grid editor, not the
 * roster list.
 */
#include "display/display.h"
#include "effects/effects.h"
#include "fontctrl/fontctrl.h"
#include "input/getkey/getkey.h"
#include "input/sameinp/sameinp.h"
#include "mainlottery/mainlottery.h"
#include "progress/progress.h"
#include "setup/setup.h"
#include "soundop/soundop.h"
#include "visualio/convbutton/convbutton.h"

namespace mainlottery {

void titleRoom(Data& d, show::Image* screen) {
  show::ShowImgStd(screen, mainLogo, 0.5, 320, 230, 0, false, 1, 1, 1);
  show::PrintShowStd(screen, "ミルザ", fontctrl::TitleF, 230, 140, 1, 0xffffff, 1);
  convbutton::CoolButton2(startButton, screen, 320, 380, "はじめる", fontctrl::SubF, 15, 0, 0, 0xffffff, 0, 0, 100,
                          10);
  // Evaluated first and every frame so the shared edge state follows the Enter key.
  bool enter = getkey::JstBool(getkey::Decide, jstMain);
  // The button is asked with pressed, not held, so it needs no edge state of its own.
  if (enter || startButton.PushedM(sameinp::Mouse().x, sameinp::Mouse().y, sameinp::Mouse().pressed)) {
    mustFirst();
    d.Fsenntaku = false;
    d.Room = reserve;
    playEvery("des");
  }
  // A roster dropped onto the window is told here as well.
  if (rulesRefused) display::MessageBand(screen, GameX, GameY);
  // Painted last, so the credit lies over the rest of the room.
  if (d.openning > 0) openningShow(screen);
}

void openningShow(show::Image* screen) {
  std::string credit = std::string(soundop::kCreditMusic) + "\n" + soundop::kCreditEffects;
  show::PrintShowOrg(screen, credit, fontctrl::SubF2, 0, 0, 20);
}

// Puts back what an earlier game left behind. The grid keeps its size; only its cells are
// overwritten, before InitGetSeat runs.
void mustFirst() {
  for (auto& row : *seats::ClassSeat) {
    for (int64_t& cell : row) cell = seats::pl;
  }
  seats::ResetMember();
  seats::InitGetSeat();
  nowMenber = 0;
  allmemberShow = false;
  runSpeedUp = 0;
  display::ViewingMessageReLife();
  progress::ResetCounters();
  setup::InitTitleSlide();
  effects::EffInit();
}

}  // namespace mainlottery
