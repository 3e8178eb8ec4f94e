/*
 * Keeps the lottery's shared state and drives it in two steps: UpdateL advances one tick, DrawL
 * paints one frame. Both take in the input first and then hand over to the function of the current
 * Room, so a room reads the pointer and keys of the step it runs in. Init builds the buttons,
 * loads the logo and passes classSeat to the seats code; Quit releases the logo.
 */
#include "background/background.h"
#include "display/display.h"
#include "input/sameinp/sameinp.h"
#include "mainlottery/mainlottery.h"
#include "soundop/soundop.h"

namespace mainlottery {

std::vector<std::string> member;
std::string rosterName;
seats::Grid classSeat(5, std::vector<int64_t>(6, seats::pl));
// Loaded by Init and freed by Quit; null before the one and after the other.
show::Image* mainLogo = nullptr;
int nowMenber = 0;
bool allmemberShow = false;
int runSpeedUp = 0;
bool cantClick = false;
bool rulesRefused = false;

using button::MakeNewButton;
button::Button startButton, upButton, dnButton, ltButton, rtButton, nextButton, gachaButton, gachaAllButton,
    saveButton, restartButton;
int jstMain = 0, jstF1 = 0, jstF2 = 0, jstF3 = 0, jstUp = 0, jstDn = 0, jstLt = 0, jstRt = 0;

void Init() {
  constexpr int64_t d4keycolor = 0xffffff;
  startButton = MakeNewButton(button::BoxS, 200, 60, 0xffffff, 1, false, 3, 0x000000);
  upButton = MakeNewButton(button::UnSharpS, 30, 60, d4keycolor, 1, false, 3, 0xff0000);
  dnButton = MakeNewButton(button::UnSharpS, 30, 60, d4keycolor, 1, false, 3, 0x0000ff);
  ltButton = MakeNewButton(button::UnSharpS, 60, 30, d4keycolor, 1, false, 3, 0xff0000);
  rtButton = MakeNewButton(button::UnSharpS, 60, 30, d4keycolor, 1, false, 3, 0x0000ff);
  nextButton = MakeNewButton(button::BoxS, 160, 40, 0xffffff, 1, false, 3, 0x000000);
  gachaButton = MakeNewButton(button::BoxS, 160, 40, 0xffffff, 1, false, 3, 0x000000);
  gachaAllButton = MakeNewButton(button::BoxS, 160, 40, 0xffffff, 1, false, 3, 0x000000);
  saveButton = MakeNewButton(button::UnSharpS, 160, 40, 0x000000, 1, false, 0, 0x000000);
  restartButton = MakeNewButton(button::UnSharpS, 160, 40, 0x000000, 1, false, 0, 0x000000);
  show::LoadImage(&mainLogo, kLogoFile);
  seats::LoadSeatsAtHere(classSeat);
}

void Quit() {
  platform::FreeImage(mainLogo);
  mainLogo = nullptr;
}

void playEvery(const char* code) {
  soundop::SoundNode(code);
  soundop::SoundReset(code);
}

void Data::OpenningInit() { openning = openningInit; }

void Data::UpdateL() {
  // Falls by one a tick and stops at 0 until OpenningInit winds it up again.
  if (openning > 0) openning -= 1;
  // Has to precede the rooms, which would otherwise act on the last tick's pointer. A change a
  // room makes to cantClick reaches this call on the next tick.
  sameinp::TickInput(cantClick);
  soundop::LetBGM();
  // Runs whatever the room, and before the dispatch, so the edit room already works with a list
  // that a drop has rebuilt.
  takeDroppedRosters(*this);
  switch (Room) {
    case reserve:
      editRoomUpdate(*this);
      break;
    case quota:
      lotteryRoomUpdate(*this);
      break;
    default:
      break;  // the title room acts in the draw step
  }
  // Outside the dispatch on purpose: a finished chart can be saved or left from any room.
  if (seats::Fin(nowMenber)) finishedChart(*this);
  // Last in the tick, after the drops and rooms that may put up a message.
  display::ViewingMessageUpdate();
}

void Data::DrawL(show::Image* screen) {
  // The rooms that act in the draw step see every press made since the last frame, once.
  sameinp::FrameInput();
  // Counts drawn frames, not ticks. The background is painted first because the rooms draw over
  // it.
  roop += 1;
  background::BackFire(screen, roop);
  switch (Room) {
    case first:
      titleRoom(*this, screen);
      break;
    case reserve:
      editRoomDraw(*this, screen);
      break;
    case quota:
      lotteryRoomDraw(*this, screen);
      break;
    default:
      break;
  }
}

}  // namespace mainlottery
