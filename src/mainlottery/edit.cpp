#include <filesystem>
#include <memory>

#include "display/display.h"
#include "fontctrl/fontctrl.h"
#include "input/getkey/getkey.h"
#include "input/sameinp/sameinp.h"
#include "loadnames/loadnames.h"
#include "mainlottery/mainlottery.h"
#include "platform/base/fatal.h"
#include "progress/progress.h"
#include "rules/rules.h"
#include "selectF/selectF.h"
#include "setup/setup.h"
#include "visualio/convbutton/convbutton.h"

namespace mainlottery {

using getkey::DOWN;
using getkey::LEFT;
using getkey::RIGHT;
using getkey::UP;

namespace {
// Long enough to read a sentence; the band stays over the list, the only place it is seen.
constexpr int rulesBannerLife = 300;
// A rules file whose draw takes longer than a frame is drawn a slice per frame, so the fire keeps
// moving; the list stays as it is until the arrangement is ready.
constexpr double rulesSliceSeconds = 0.008;
std::unique_ptr<rules::Applying> arrangingRules;
std::string arrangingRoster;
// One slice of the rules' arrangement (rules::Draw); once it is done, the lottery starts or the reason shows.
void stepRules(Data& d) {
  std::string problem;
  const auto outcome = arrangingRules->Step(rulesSliceSeconds, &member, &seats::Gap, &problem);
  if (outcome == rules::Applying::Working) return;
  arrangingRules.reset();
  // Rules that cannot be kept never start a lottery: the list stays open, with the reason.
  if (outcome == rules::Applying::Refused) {
    display::ViewingM(rulesBannerLife, problem);
    rulesRefused = true;
    return;
  }
  // The printed chart is headed with it.
  rosterName = std::filesystem::path(arrangingRoster).stem().string();
  adjustBegin(arrangingRoster);
  d.Room = quota;
}
void hideRulesBanner() {
  if (!rulesRefused) return;
  rulesRefused = false;
  display::ViewingMessageReLife();
}
}  // namespace

std::vector<int> studentCounts(const std::vector<std::string>& files) {
  std::vector<int> counts;
  for (const std::string& name : files) {
    loadnames::Roster roster;
    std::string why;
    counts.push_back(loadnames::ReadRoster(loadnames::RosterPath(name), &roster, &why) ? static_cast<int>(roster.names.size()) : -1);
  }
  return counts;
}

void editRoomUpdate(Data& d) {
  bool f1 = getkey::JstBool(getkey::F1, jstF1);
  bool f2 = getkey::JstBool(getkey::F2, jstF2);
  bool f3 = getkey::JstBool(getkey::F3, jstF3);
  progress::ModeShift(f1, f2, f3);
  if (d.Fsenntaku) return;  // the roster list works in the draw step

  const sameinp::Pointer& mouse = sameinp::Mouse();
  const double mx = mouse.x, my = mouse.y;
  const bool held = mouse.held;
  // A key and its on-screen twin feed one signal, so holding either gives exactly one step.
  bool up = getkey::JstBool(getkey::Direction[UP] || upButton.PushedM(mx, my, held), jstUp);
  bool dn = getkey::JstBool(getkey::Direction[DOWN] || dnButton.PushedM(mx, my, held), jstDn);
  bool lt = getkey::JstBool(getkey::Direction[LEFT] || ltButton.PushedM(mx, my, held), jstLt);
  bool rt = getkey::JstBool(getkey::Direction[RIGHT] || rtButton.PushedM(mx, my, held), jstRt);
  setup::SeatsEdit(*seats::ClassSeat, seats::pl, seats::nn, seats::InitGetSeat, seats::PointSeats, up, dn, lt, rt);
}

void editRoomDraw(Data& d, show::Image* screen) {
  seats::ShowClass(screen);
  if (!d.Fsenntaku) {
    depictDirKey(upButton, screen, 610, 170, 30, 30, UP);
    depictDirKey(dnButton, screen, 610, 310, 30, 30, DOWN);
    show::PrintShowStd(screen, "行", fontctrl::TitleF, 595, 218, 1, 0xffffff, 1);
    depictDirKey(rtButton, screen, 390, 450, 30, 30, RIGHT);
    depictDirKey(ltButton, screen, 250, 450, 30, 30, LEFT);
    show::PrintShowStd(screen, "列", fontctrl::TitleF, 305, 428, 1, 0xffffff, 1);
  }
  display::AllModeGuid(screen);
  const seats::Grid& grid = *seats::ClassSeat;
  cantClick = setup::StartAndTeachEdit(screen, GameX, GameY, static_cast<int>(grid[0].size()),
                                       static_cast<int>(grid.size()));
  bool chosen = false;
  if (!d.Fsenntaku) chosen = nextButton.PushedM(sameinp::Mouse().x, sameinp::Mouse().y, sameinp::Mouse().pressed);
  convbutton::CoolButton2(nextButton, screen, 540, 453, "次へ", fontctrl::SubF, 15, 0, 0, 0xffffff, 0, 0, 100, 10);
  if (d.Fsenntaku) chosen = selectF::SelectingFiles(screen, GameX, GameY);
  if (rulesRefused) display::MessageBand(screen, GameX, GameY);

  // The key's edge is followed every frame, also while the rules are drawn.
  const bool decided = getkey::JstBool(getkey::Decide || chosen, jstMain);
  if (arrangingRules && !d.Fsenntaku) arrangingRules.reset();  // the room was left and entered anew
  if (arrangingRules) {
    stepRules(d);
    return;
  }
  if (!decided) return;
  playEvery("des");
  if (!d.Fsenntaku) {
    const auto files = loadnames::SearchFiles();
    selectF::LetSelectF(files, rules::WithRules(files), studentCounts(files));
    d.Fsenntaku = true;
    return;
  }
  hideRulesBanner();
  auto [name, isFile] = selectF::SelectedNamesFiles();
  if (!isFile) {
    d.Fsenntaku = false;
    return;
  }
  // A list that is no class list (no name column, no student, a damaged spreadsheet) never
  // starts a lottery of numbers or headings: the list stays open, with the reason.
  std::string why;
  if (!loadnames::SearchNames(loadnames::RosterPath(name), member, &why)) {
    platform::LogError(loadnames::RosterPath(name) + ": " + why);
    display::ViewingM(rulesBannerLife, "名簿 " + name + ": " + why);
    rulesRefused = true;
    return;
  }
  seats::LoadMember(member);
  seats::InitGetSeat();
  arrangingRules = std::make_unique<rules::Applying>(name, member, *seats::ClassSeat);
  arrangingRoster = name;
  stepRules(d);
}

void depictDirKey(button::Button& key, show::Image* screen, float x, float y, float w, float h, int direction) {
  int64_t color;
  if (key.EnterM(sameinp::Mouse().x, sameinp::Mouse().y)) {
    color = 0xff00ff;
  } else {
    color = (direction == RIGHT || direction == DOWN) ? 0x0000ff : 0xff0000;
  }
  const char* sign = "+";
  float nx = 0, ny = 0;
  switch (direction) {
    case DOWN: sign = "+"; nx = -2; ny = 3; break;
    case UP: sign = "-"; nx = -2; ny = -3; break;
    case LEFT: sign = "-"; nx = -3; ny = 0; break;
    case RIGHT: sign = "+"; nx = 3; ny = 0; break;
    default: break;
  }
  key.SetLineColor(color);
  key.Depict(screen, x, y);
  triD(screen, x + nx, y + ny, h - 10, w - 10, direction, color);
  show::PrintShowStd(screen, sign, fontctrl::SubF, x - 6, y - 12, 1, 0xffffff, 1);
}

void triD(show::Image* screen, float x, float y, float h, float w, int direction, int64_t color) {
  show::Path p;
  switch (direction) {
    case DOWN: p = show::IsoscelesPath(x, y - h / 2, w, h, false); break;
    case UP: p = show::IsoscelesPath(x, y + h / 2, w, -h, false); break;
    case LEFT: p = show::IsoscelesPath(x + w / 2, y, -w, h, true); break;
    case RIGHT: p = show::IsoscelesPath(x - w / 2, y, w, h, true); break;
    default: return;
  }
  show::ShowPathStd(screen, p, true, 0, color, 1, false);
}

}  // namespace mainlottery
