// Whole lotteries driven through the real update and draw steps with scripted keys and clicks.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "display/display.h"
#include "effects/effects.h"
#include "mainlottery/mainlottery.h"
#include "progress/progress.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "support/headless.h"
#include "support/pdftools.h"
#include "world/world.h"

namespace fs = std::filesystem;
using namespace world;
using mainlottery::Data;
using platform::KeyCtrl;
using platform::KeyDown;
using platform::KeyEnter;
using platform::KeyF1;
using platform::KeyLeft;
using platform::KeySpace;
using platform::KeyUp;

namespace {

constexpr int kBanner = 100;   // frames of each phase banner
constexpr int kLimit = 2000;   // more steps than any reveal takes
const std::string kSavedFirst = "output/1_output.csv と output/1_output.pdfに保存しました。";

std::string Lines(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += n + "\n";
  return s;
}

const std::vector<std::string> kEleven = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺",
                                          "山本", "中村", "小林", "加藤", "吉田"};

// From the title screen into the edit room, past its banner.
void StartGame(Data& d) {
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::reserve);
  Step(kBanner + 2);
}

// Opens the roster list, picks row `row` from the top and waits out the draw room's banner.
void ChooseRoster(Data& d, int row) {
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
  while (selectF::nowChoice != row) Tap(KeyDown);
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::quota);
  Step(kBanner + 2);
}

// Until the reveal reaches its end point, plus one tick: the update step samples no press while
// a reveal runs, so the pull's own press is only seen as released in that tick.
void WaitForRevealEnd() {
  StepUntil([] { return effects::CheckEffectEnd(); }, kLimit);
  Step();
}

// A game on a single desk with the first roster, drawn and confirmed: the chart is finished.
void FinishOneDesk(Data& d) {
  StartGame(d);
  for (int i = 0; i < 4; ++i) Tap(KeyUp);    // one row
  for (int i = 0; i < 5; ++i) Tap(KeyLeft);  // one column
  ChooseRoster(d, 0);
  Tap(KeyEnter);
  WaitForRevealEnd();
  Tap(KeyEnter);
}

// The chart file as the model says it must be, byte for byte.
std::string ExpectedCsv() {
  std::string s = "\xEF\xBB\xBF";
  for (const auto& row : *seats::ClassSeat) {
    for (int64_t code : row) s += code >= 0 ? "," + seats::TeamString(code) : ", ";
    s += "\n";
  }
  return s;
}

}  // namespace

TEST(Flow, MainRoadFromTitleToSavedChartAndBack) {
  MakeClassroom({{"a.txt", Lines(kEleven)}, {"b.txt", "x\n"}});
  Data& d = Boot();
  ASSERT_EQ(d.Room, mainlottery::first);
  StartGame(d);

  // Shape the room: 5 x 6 becomes 3 rows of 4, and the front-left desk is switched off.
  Tap(KeyUp);
  Tap(KeyUp);
  Tap(KeyLeft);
  Tap(KeyLeft);
  Click(100, 100);
  const seats::Grid& grid = *seats::ClassSeat;
  ASSERT_EQ(grid.size(), 3u);
  ASSERT_EQ(grid[0].size(), 4u);
  EXPECT_EQ(grid[0][0], seats::nn);

  // The list: down to the second file and back up, then choose the first.
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
  Tap(KeyDown);
  EXPECT_EQ(selectF::nowChoice, 1);
  Tap(KeyUp);
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::quota);
  EXPECT_EQ(mainlottery::member.size(), 11u);
  Step(kBanner + 2);

  // A pull by Enter, confirmed by a click.
  Tap(KeyEnter);
  EXPECT_FALSE(effects::Finish);
  WaitForRevealEnd();
  Click(320, 240);
  EXPECT_EQ(mainlottery::nowMenber, 1);
  EXPECT_GE(grid[seats::Gap[0].first][seats::Gap[0].second], 0);

  // A pull by Enter, confirmed by Enter.
  Tap(KeyEnter);
  WaitForRevealEnd();
  Tap(KeyEnter);
  EXPECT_EQ(mainlottery::nowMenber, 2);

  // Ctrl with Enter reveals everyone else at once.
  Hold(KeyCtrl);
  Tap(KeyEnter);
  Release(KeyCtrl);
  EXPECT_TRUE(mainlottery::allmemberShow);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  EXPECT_EQ(mainlottery::nowMenber, 11);

  // Enter held for 100 ticks saves the chart once.
  Hold(KeyEnter);
  Step(99);
  EXPECT_FALSE(fs::exists("output/1_output.csv"));
  Step(1);
  ASSERT_TRUE(fs::exists("output/1_output.csv"));
  Step(150);
  Release(KeyEnter);
  Step();
  EXPECT_FALSE(fs::exists("output/2_output.csv"));
  const std::string csv = ReadFile("output/1_output.csv");
  EXPECT_EQ(csv, ExpectedCsv());
  EXPECT_EQ(csv.substr(0, 5), "\xEF\xBB\xBF, ");  // the switched-off desk is blank
  std::vector<std::string> seated;
  for (const auto& row : grid) {
    for (int64_t code : row) {
      if (code >= 0) seated.push_back(seats::TeamString(code));
    }
  }
  std::sort(seated.begin(), seated.end());
  std::vector<std::string> roster = kEleven;
  std::sort(roster.begin(), roster.end());
  EXPECT_EQ(seated, roster);

  // The message: it had 100 ticks, and 152 have passed; a fresh save shows it in the band.
  EXPECT_TRUE(display::viewMessage.empty());

  // Space held for 100 ticks goes back to the title; the next game keeps 3 x 4, all desks on.
  Hold(KeySpace);
  Step(100);
  Release(KeySpace);
  EXPECT_EQ(d.Room, mainlottery::first);
  Step();
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::reserve);
  ASSERT_EQ(grid.size(), 3u);
  ASSERT_EQ(grid[0].size(), 4u);
  for (const auto& row : grid) {
    for (int64_t code : row) EXPECT_EQ(code, seats::pl);
  }
}

TEST(Flow, SavedMessageShowsInTheBandForOneHundredTicks) {
  MakeClassroom({{"a.txt", "A\nB\n"}});
  Data& d = Boot();
  FinishOneDesk(d);
  ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));
  Hold(KeyEnter);
  Step(100);
  Release(KeyEnter);
  EXPECT_EQ(display::viewMessage, kSavedFirst);
  const uint32_t band = testsupport::Probe(600, 250);
  EXPECT_LE(testsupport::Red(band), 0x40);  // the dark band across the middle
  Step(98);
  EXPECT_FALSE(display::viewMessage.empty());
  Step(2);
  EXPECT_TRUE(display::viewMessage.empty());
  const std::string csv = ReadFile("output/1_output.csv");
  EXPECT_TRUE(csv == "\xEF\xBB\xBF,A\n" || csv == "\xEF\xBB\xBF,B\n") << csv;
}

// A failed save says so once and waits for a new press: holding Enter on does not repeat it.
TEST(Flow, AFailedSaveIsRetriedOnlyOnANewPress) {
  MakeClassroom({{"a.txt", "A\n"}});
  Data& d = Boot();
  FinishOneDesk(d);
  ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));
  // "output" is a plain file: the chart cannot be written there.
  fs::remove_all("output");
  std::ofstream("output") << "in the way";
  const auto attempts = [](const std::string& log) {
    size_t n = 0;
    for (size_t at = log.find("mkdir output"); at != std::string::npos; at = log.find("mkdir output", at + 1)) ++n;
    return n;
  };

  testing::internal::CaptureStderr();
  Hold(KeyEnter);
  Step(100);
  EXPECT_EQ(display::viewMessage.rfind("保存できませんでした", 0), 0u) << display::viewMessage;
  Step(400);
  EXPECT_EQ(attempts(testing::internal::GetCapturedStderr()), 1u);

  // A click while Enter is still down does not retry either.
  testing::internal::CaptureStderr();
  Click(200, 453);
  EXPECT_EQ(attempts(testing::internal::GetCapturedStderr()), 0u);
  Release(KeyEnter);
  Step();

  // A new click tries again (and fails again, once); then a new long press saves.
  testing::internal::CaptureStderr();
  Click(200, 453);
  Step(200);
  EXPECT_EQ(attempts(testing::internal::GetCapturedStderr()), 1u);
  fs::remove("output");
  Hold(KeyEnter);
  Step(100);
  Release(KeyEnter);
  EXPECT_EQ(ReadFile("output/1_output.csv"), "\xEF\xBB\xBF,A\n");
  EXPECT_EQ(display::viewMessage, kSavedFirst);
}

// The printable chart goes beside the CSV under the same number, headed with the roster's name.
// When it cannot be written, neither file is left, the banner says so and a new press saves both.
TEST(Flow, ThePrintableChartIsSavedBesideTheCsvOrNeitherIs) {
  MakeClassroom({{"3年2組.txt", "A\n"}});
  Data& d = Boot();
  FinishOneDesk(d);
  ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));

  // A file size limit lets the small CSV through but not the PDF, in the one tick that saves.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  Hold(KeyEnter);
  Step(99);
  testing::internal::CaptureStderr();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Step();
  setrlimit(RLIMIT_FSIZE, &old);
  const std::string logged = testing::internal::GetCapturedStderr();
  Release(KeyEnter);
  EXPECT_NE(logged.find("output/1_output.pdf"), std::string::npos) << logged;
  EXPECT_EQ(display::viewMessage.rfind("保存できませんでした：", 0), 0u) << display::viewMessage;
  EXPECT_NE(display::viewMessage.find("output/1_output.pdf"), std::string::npos) << display::viewMessage;
  EXPECT_TRUE(fs::is_empty("output"));

  Step();
  Click(200, 453);
  EXPECT_EQ(display::viewMessage, kSavedFirst);
  EXPECT_EQ(ReadFile("output/1_output.csv"), "\xEF\xBB\xBF,A\n");
  const std::string text = testsupport::Command("pdftotext output/1_output.pdf -");
  EXPECT_NE(text.find("名簿：3年2組"), std::string::npos) << text;
  EXPECT_EQ(text.find(".txt"), std::string::npos) << text;
  EXPECT_NE(text.find("A"), std::string::npos) << text;
}

// Rosters that do not match the desks, run to the end with a reveal-all.
struct RosterCase {
  const char* name;
  std::string roster;
  bool allDesksOff;
  int filledWithNil;
  int remainingShown;
};

void PrintTo(const RosterCase& c, std::ostream* os) { *os << c.name; }

class RosterSizes : public testing::TestWithParam<RosterCase> {};

TEST_P(RosterSizes, RevealAllFillsEveryFreeDesk) {
  const RosterCase& c = GetParam();
  MakeClassroom({{"r.txt", c.roster}});
  Data& d = Boot();
  StartGame(d);
  Tap(KeyUp);
  Tap(KeyUp);
  Tap(KeyLeft);
  Tap(KeyLeft);  // 3 x 4 = 12 desks
  if (c.allDesksOff) {
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) Click(50 + 135 * col + 60, 50 + 126 * row + 60);
    }
  }
  ChooseRoster(d, 0);
  if (!c.allDesksOff) {
    Hold(KeyCtrl);
    Tap(KeyEnter);
    Release(KeyCtrl);
    StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  }
  ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));
  int nil = 0;
  for (const auto& row : *seats::ClassSeat) {
    for (int64_t code : row) nil += code >= 0 && seats::TeamString(code) == "Ｎｉｌ";
  }
  EXPECT_EQ(nil, c.filledWithNil);
  EXPECT_EQ(std::max<long>(0, static_cast<long>(mainlottery::member.size()) - mainlottery::nowMenber),
            c.remainingShown);
  Hold(KeyEnter);
  Step(100);
  Release(KeyEnter);
  EXPECT_EQ(ReadFile("output/1_output.csv"), ExpectedCsv());
}

INSTANTIATE_TEST_SUITE_P(
    Flow, RosterSizes,
    testing::Values(RosterCase{"FewerNames", "A\nB\n", false, 10, 0},
                    RosterCase{"MoreNames", Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                                   "13", "14", "15"}),
                               false, 0, 3},
                    RosterCase{"NoFreeDesk", "A\nB\nC\n", true, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Flow, HeldEnterOpensTheListOnlyWhenTheBannerIsGone) {
  MakeClassroom({{"a.txt", "A\n"}});
  Data& d = Boot();
  Hold(KeyEnter);
  Step();
  ASSERT_EQ(d.Room, mainlottery::reserve);
  Step(kBanner - 1);
  EXPECT_FALSE(d.Fsenntaku);
  Step(6);
  EXPECT_TRUE(d.Fsenntaku);
  // Still held: the list is not chosen from by the same press.
  Step(20);
  EXPECT_EQ(d.Room, mainlottery::reserve);
  Release(KeyEnter);
}

TEST(Flow, ThePressThatStartedAPullDoesNotConfirmIt) {
  MakeClassroom({{"a.txt", "A\nB\nC\n"}});
  Data& d = Boot();
  StartGame(d);
  ChooseRoster(d, 0);
  Hold(KeyEnter);
  Step();
  EXPECT_FALSE(effects::Finish);
  WaitForRevealEnd();
  Step(50);
  EXPECT_EQ(mainlottery::nowMenber, 0);
  Release(KeyEnter);
  Step();
  Tap(KeyEnter);
  EXPECT_EQ(mainlottery::nowMenber, 1);
}

TEST(Flow, CtrlAloneDoesNothingAndAutoModeWithCtrlRevealsAll) {
  MakeClassroom({{"a.txt", "A\nB\nC\n"}});
  Data& d = Boot();
  StartGame(d);
  ChooseRoster(d, 0);
  Hold(KeyCtrl);
  Step(30);
  EXPECT_TRUE(effects::Finish);
  EXPECT_FALSE(mainlottery::allmemberShow);
  Tap(KeyF1);  // auto mode on, Ctrl still held
  EXPECT_TRUE(progress::AutoMode);
  EXPECT_TRUE(mainlottery::allmemberShow);
  Release(KeyCtrl);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  EXPECT_TRUE(seats::Fin(mainlottery::nowMenber));
  // Nothing is saved automatically.
  Step(150);
  EXPECT_TRUE(fs::is_empty("output"));
}

TEST(Flow, BackFromTheListKeepsTheGridAndReopeningListsNewFiles) {
  MakeClassroom({{"a.txt", "A\n"}, {"b.csv", "B\n"}});
  Data& d = Boot();
  StartGame(d);
  Click(100, 100);  // switch the front-left desk off
  const seats::Grid before = *seats::ClassSeat;
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
  ASSERT_EQ(selectF::fileNames.size(), 2u);
  Wheel(1);  // from the first row up past the top: the back row
  EXPECT_EQ(selectF::nowChoice, 2);
  Tap(KeyEnter);
  EXPECT_FALSE(d.Fsenntaku);
  EXPECT_EQ(*seats::ClassSeat, before);

  std::ofstream("data/c.txt") << "C\n";
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
  EXPECT_EQ(selectF::fileNames, (std::vector<std::string>{"a.txt", "b.csv", "c.txt"}));
  // The list opened where it was left: on the third row, now a file.
  EXPECT_EQ(selectF::nowChoice, 2);
  // A click on the invisible row two above the bar chooses it; a click on the bar confirms.
  Click(320, 255 - 90);
  EXPECT_EQ(selectF::nowChoice, 0);
  Click(320, 255);
  EXPECT_EQ(d.Room, mainlottery::quota);
  EXPECT_EQ(mainlottery::member, std::vector<std::string>{"A"});
}

// The main road with every press, click and wheel step lasting a single tick, while the loop runs
// several ticks before each drawn frame (a busy machine) or several frames per tick (a fast
// display). The title's start, the edit room's choices and the roster list act in the draw step.
struct Pace {
  int ticks, frames;
};

void PrintTo(const Pace& p, std::ostream* os) { *os << p.ticks << " ticks : " << p.frames << " frames"; }

class PacedRoad : public testing::TestWithParam<Pace> {
 protected:
  // Enough ticks for at least one frame to see what was just done.
  void Settle() { Step(GetParam().ticks); }
  // Through the room's phase banner until the key gate has opened again.
  void WaitForBanner() {
    StepUntil([] { return mainlottery::cantClick; }, kLimit);
    StepUntil([] { return !mainlottery::cantClick; }, kLimit);
    Step(2);
  }
};

TEST_P(PacedRoad, NoPressIsLostOrCountedTwice) {
  MakeClassroom({{"a.txt", Lines(kEleven)}, {"b.txt", "x\n"}, {"c.txt", "y\n"}});
  Data& d = Boot();
  SetPace(GetParam().ticks, GetParam().frames);

  Click(320, 380);  // はじめる
  Settle();
  ASSERT_EQ(d.Room, mainlottery::reserve);
  WaitForBanner();

  Tap(KeyUp);
  Tap(KeyLeft);
  ASSERT_EQ(seats::ClassSeat->size(), 4u);
  ASSERT_EQ((*seats::ClassSeat)[0].size(), 5u);

  Tap(KeyEnter);
  Settle();
  ASSERT_TRUE(d.Fsenntaku);
  ASSERT_EQ(selectF::nowChoice, 0);
  Wheel(-1);  // one step down
  Settle();
  EXPECT_EQ(selectF::nowChoice, 1);
  Tap(KeyDown);
  Settle();
  EXPECT_EQ(selectF::nowChoice, 2);
  Tap(KeyUp);
  Tap(KeyUp);  // two presses between the same two frames at three ticks a frame
  Settle();
  Settle();  // the second shows after a frame that shows the key released
  EXPECT_EQ(selectF::nowChoice, 0);
  Click(320, 255 + 45);  // the row below the bar
  Settle();
  EXPECT_EQ(selectF::nowChoice, 1);
  Click(320, 255 - 45);  // and back up
  Settle();
  EXPECT_EQ(selectF::nowChoice, 0);
  Tap(KeyEnter);
  Settle();
  ASSERT_EQ(d.Room, mainlottery::quota);
  EXPECT_EQ(mainlottery::member.size(), 11u);
  WaitForBanner();

  // Pulls and confirmations act in the update step: one by Enter, confirmed by a click.
  Tap(KeyEnter);
  EXPECT_FALSE(effects::Finish);
  WaitForRevealEnd();
  Click(320, 240);
  EXPECT_EQ(mainlottery::nowMenber, 1);
  Hold(KeyCtrl);
  Tap(KeyEnter);
  Release(KeyCtrl);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  EXPECT_EQ(mainlottery::nowMenber, 20);  // every desk of 4 x 5, the last nine "Ｎｉｌ"

  Hold(KeyEnter);
  Step(100);
  Release(KeyEnter);
  Step();
  EXPECT_EQ(ReadFile("output/1_output.csv"), ExpectedCsv());
  EXPECT_FALSE(fs::exists("output/2_output.csv"));

  Hold(KeySpace);
  Step(100);
  Release(KeySpace);
  ASSERT_EQ(d.Room, mainlottery::first);
  Settle();
  Tap(KeyEnter);
  Settle();
  EXPECT_EQ(d.Room, mainlottery::reserve);
  SetPace(1, 1);
}

INSTANTIATE_TEST_SUITE_P(Flow, PacedRoad, testing::Values(Pace{1, 1}, Pace{2, 1}, Pace{3, 1}, Pace{1, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.ticks) + "TicksTo" + std::to_string(info.param.frames) +
                                  "Frames";
                         });

TEST(Flow, ShiftJisRosterReachesTheChartInUtf8) {
  // 佐藤 太郎, 髙橋 花子 and ～－① as a spreadsheet in Japan saves them: CP932, CR LF.
  MakeClassroom({{"class.csv",
                  "\x8D\xB2\x93\xA1 \x91\xBE\x98\x59\r\n\xFB\xFC\x8B\xB4 \x89\xD4\x8E\x71\r\n"
                  "\x81\x60\x81\x7C\x87\x40\r\n"}});
  Data& d = Boot();
  StartGame(d);
  for (int i = 0; i < 4; ++i) Tap(KeyUp);
  for (int i = 0; i < 3; ++i) Tap(KeyLeft);  // one row of three desks
  ChooseRoster(d, 0);
  Hold(KeyCtrl);
  Tap(KeyEnter);
  Release(KeyCtrl);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  Hold(KeyEnter);
  Step(100);
  Release(KeyEnter);

  const std::string csv = ReadFile("output/1_output.csv");
  ASSERT_EQ(csv.substr(0, 4), "\xEF\xBB\xBF,");
  ASSERT_EQ(csv.back(), '\n');
  std::vector<std::string> fields;
  std::string rest = csv.substr(4, csv.size() - 5);
  for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
    fields.push_back(rest.substr(0, comma));
  }
  fields.push_back(rest);
  std::sort(fields.begin(), fields.end());
  EXPECT_EQ(fields, (std::vector<std::string>{"佐藤 太郎", "髙橋 花子", "～－①"}));
}
