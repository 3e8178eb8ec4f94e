/*
 * Draws the roster onto the desks student by student or all at once, then lets the finished chart
 * be saved or the game restarted. The update step turns keys and clicks into pulls and
 * confirmations, while the draw step paints the room and also completes a reveal of everyone. Both
 * work on nowMenber, allmemberShow and effects::Finish, which is false while a reveal is under
 * way. The finished chart reads its clicks through the same jstMain edge as the pulls, and a
 * restart goes back to the title room.
 */
#include <algorithm>
#include <cstdio>

#include "chartpdf/chartpdf.h"
#include "display/display.h"
#include "effects/effects.h"
#include "fontctrl/fontctrl.h"
#include "input/getkey/getkey.h"
#include "input/sameinp/sameinp.h"
#include "mainlottery/mainlottery.h"
#include "outputf/outputf.h"
#include "platform/base/clock.h"
#include "platform/window/input.h"
#include "platform/print/printable.h"
#include "progress/progress.h"
#include "setup/setup.h"
#include "visualio/convbutton/convbutton.h"

namespace mainlottery {

namespace {
constexpr char kAdjustHint[] = "席をクリックで入れ替え・Ctrl+Zで戻す";

// Fills the next desk of the draw order with the next roster index.
void seatNext() {
  // Both calls need the index before it advances, so that the desk lit is the one just filled.
  // Callers check seats::Fin first.
  seats::SetSeatMember(nowMenber);
  seats::LetBright(seats::Gap[nowMenber]);
  nowMenber += 1;
}
}  // namespace

// A single draw takes two inputs: the first starts the reveal, the second seats the student and
// makes room for the next pull. AutoMode stands in for both.
void lotteryRoomUpdate(Data&) {
  bool f1 = getkey::JstBool(getkey::F1, jstF1);
  bool f2 = getkey::JstBool(getkey::F2, jstF2);
  bool f3 = getkey::JstBool(getkey::F3, jstF3);
  progress::ModeShift(f1, f2, f3);

  const sameinp::Pointer& mouse = sameinp::Mouse();
  const double mx = mouse.x, my = mouse.y;
  const bool held = mouse.held;
  // Nothing is sampled while a single reveal has not reached its end point.
  if (!effects::CheckEffectEnd() || seats::Fin(nowMenber)) return;

  if (effects::Finish) {
    bool onAll = gachaAllButton.PushedM(mx, my, held);
    // Key and buttons share one edge, so moving from one to another while holding does not pull
    // twice.
    bool pull = getkey::JstBool(getkey::Decide || gachaButton.PushedM(mx, my, held) || onAll, jstMain);
    // Ctrl comes straight from the keyboard: the input lock does not mask it.
    bool all = platform::KeyHeld(platform::KeyCtrl) || onAll;
    // Ctrl alone starts nothing; it only turns a pull, by hand or by AutoMode, into a reveal of
    // everyone.
    if (!pull && !progress::AutoMode) return;
    playEvery("pull");
    // Added to the base of 8 in the draw step, giving 13 with SpeedUp and 8 without. It is read at
    // the pull, so a switch during a reveal counts from the next one.
    runSpeedUp = progress::SpeedUp ? 5 : 0;
    if (all) {
      allmemberShow = true;
      effects::InitBall();
      effects::Finish = false;
    } else {
      effects::LetsLottery(seats::TeamString(nowMenber), seats::Gap[nowMenber], seats::YnumMx - 1);
    }
    // Without this return, AutoMode would fall through and seat the student in the tick that began
    // the reveal.
    return;
  }

  // A press anywhere confirms, not just one on a button. A reveal of everyone is left out here
  // because the draw step seats those students.
  bool confirm = getkey::JstBool(held || getkey::Decide, jstMain);
  if ((confirm || progress::AutoMode) && !allmemberShow) {
    seatNext();
    effects::Finish = true;
  }
}

void lotteryRoomDraw(Data&, show::Image* screen) {
  seats::ShowClass(screen);
  display::MessageShow(screen, GameX, GameY);
  char remaining[64];
  // The size is made signed before subtracting: 30 names with nowMenber at 32 give -2, which is
  // shown as 0.
  long left = std::max<long>(0, static_cast<long>(member.size()) - nowMenber);
  std::snprintf(remaining, sizeof remaining, "残り%ld人", left);
  show::PrintShowOrg(screen, remaining, fontctrl::SubF, 440, 10, 15);

  // Taken before the code below can seat everyone, so the save and restart buttons appear one
  // frame after a full reveal completes.
  const bool finished = seats::Fin(nowMenber);
  if (!finished && effects::Finish) {
    convbutton::CoolButton2(gachaButton, screen, 200, 453, "一連ガチャ", fontctrl::SubF, 15, 0, 0, 0xffffff, 0, 0,
                            100, 10);
    convbutton::CoolButton2(gachaAllButton, screen, 440, 453, "全連ガチャ", fontctrl::SubF, 15, 0, 0, 0xffffff, 0,
                            0, 100, 10);
  }
  if (!effects::Finish) {
    // Hidden pull buttons must not be hit where they were last drawn.
    gachaButton.SetDefaultLock(button::DefaultLock);
    gachaAllButton.SetDefaultLock(button::DefaultLock);
  }
  if (finished) {
    convbutton::StandardButton(saveButton, screen, 200, 453, "csvで保存", fontctrl::SubF, 15, 0x635bff, 0x000000,
                               0xffffff, 10, 0);
    convbutton::StandardButton(restartButton, screen, 440, 453, "最初から", fontctrl::SubF, 15, 0x635bff, 0x000000,
                               0xffffff, 0, 0);
    if (!adjustPicking()) show::PrintShowOrg(screen, kAdjustHint, fontctrl::SubF2, 420, 30, 12);
  }

  if (allmemberShow) {
    // A true result is the cue to seat all remaining students within this one frame. Fin is
    // checked before each of them, so a full chart is left alone.
    if (effects::GoingBall(screen, "全開示", GameX, GameY, 240, 120, 7, true, false, false)) {
      while (!seats::Fin(nowMenber)) seatNext();
      effects::Finish = true;
    }
  } else {
    effects::LotteryView(screen, GameX, GameY, 8 + runSpeedUp);
  }

  cantClick = setup::LetStartLottery(screen, GameX, GameY);
}

void finishedChart(Data& d) {
  // Runs first, so a trade made in this tick is already in the grid when the save below reads it.
  adjustUpdate(d);
  const sameinp::Pointer& mouse = sameinp::Mouse();
  const double mx = mouse.x, my = mouse.y;
  const bool held = mouse.held;
  bool saveClick = false, restartClick = false;
  // One edge covers both buttons; on the tick it fires, each is asked again to find out which was
  // hit.
  if (getkey::JstBool(saveButton.PushedM(mx, my, held) || restartButton.PushedM(mx, my, held), jstMain)) {
    saveClick = saveButton.PushedM(mx, my, held);
    restartClick = restartButton.PushedM(mx, my, held);
  }

  // Enter and Space are read straight from the keyboard: the input lock does not mask them.
  bool saveLong = progress::LongPush(progress::SaveFlagCounter, platform::KeyHeld(platform::KeyEnter), 100);
  if (saveLong || (saveClick && progress::NotYetCounter(progress::SaveFlagCounter))) {
    playEvery("des");
    // Switched off before the attempt, so a failure has to clear the counter again for a retry.
    progress::OffCounter(progress::SaveFlagCounter);
    std::string error;
    std::vector<std::string> paths;
    const std::string when = platform::LocalTimeText("%Y/%m/%d %H:%M");
    auto render = [&when](std::string* document, std::string* problem) {
      return chartpdf::RenderChart(*seats::ClassSeat, seats::TeamString, rosterName, when, document, problem);
    };
    // A null pdf means that only the CSV is written. Otherwise both files share one number, and
    // the CSV path is reported first.
    auto save = [](const std::string* pdf, std::vector<std::string>* saved, std::string* problem) {
      std::string csvPath, pdfPath;
      // The PDF is already rendered, so this only hands its bytes over in the form SaveChart
      // expects.
      auto givePdf = [pdf](std::string* bytes, std::string*) {
        *bytes = *pdf;
        return true;
      };
      if (pdf ? !outputf::SaveChart(*seats::ClassSeat, seats::TeamString, givePdf, &csvPath, &pdfPath, problem)
              : !outputf::MakeOutputCsv(*seats::ClassSeat, seats::TeamString, &csvPath, problem)) {
        return false;
      }
      saved->push_back(csvPath);
      if (pdf) saved->push_back(pdfPath);
      return true;
    };
    if (platform::SavePrintableChart(render, save, &paths, &error)) {
      std::string where;
      // Two paths are joined as "output/3_output.csv と output/3_output.pdf"; a single path gets no
      // joining word.
      for (const std::string& path : paths) where += (where.empty() ? "" : " と ") + path;
      display::ViewingM(100, where + "に保存しました。");
      adjustSaved();
    } else {
      // The chart is still on screen: say why and let the teacher try again.
      progress::ClearCounter(progress::SaveFlagCounter);
      display::ViewingM(100, "保存できませんでした：" + error);
    }
  }

  bool restartLong = progress::LongPush(progress::NextFlagCounter, platform::KeyHeld(platform::KeySpace), 100);
  if (restartLong || (restartClick && progress::NotYetCounter(progress::NextFlagCounter))) {
    playEvery("des");
    progress::OffCounter(progress::NextFlagCounter);
    // The old seats are not cleared here; mustFirst does that when the title room is left.
    d.Room = first;
    d.OpenningInit();
    adjustEnd();
    // A restart under a phase banner would otherwise leave the title screen locked.
    cantClick = false;
  }
}

}  // namespace mainlottery
