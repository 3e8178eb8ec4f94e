// The teacher's hand on the finished chart, through the whole program: picks and trades by click,
// undo and redo, saving what the class really sits in, and the rules told only on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "mainlottery/mainlottery.h"
#include "outputf/outputf.h"
#include "progress/progress.h"
#include "rules/rules.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "support/headless.h"
#include "support/classroom_test.h"
#include "world/world.h"

namespace fs = std::filesystem;
using namespace world;
using mainlottery::Data;
using platform::KeyCtrl;
using platform::KeyDown;
using platform::KeyEnter;
using platform::KeyEscape;
using platform::KeyF2;
using platform::KeyLeft;
using platform::KeyShift;
using platform::KeyUp;
using platform::KeyY;
using platform::KeyZ;
using seats::Seat;

namespace {

constexpr int kBanner = 100;
constexpr int kLimit = 2000;
constexpr Seat kNone = {-1, -1};

const std::vector<std::string> kFive = {"佐藤", "鈴木", "高橋", "田中", "伊藤"};

std::string Lines(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += n + "\n";
  return s;
}

// Fast mode is the process's own: a test that turned it on turns it off again.
class FinishedChart : public ClassroomTest {
 protected:
  void TearDown() override {
    ClassroomTest::TearDown();
    if (progress::SpeedUp) progress::ModeShift(false, true, false);
  }
};

void ClickDesk(Seat s) {
  Click(seats::CellLeft(s.second) + seats::xsize / 2, seats::CellTop(s.first) + seats::ysize / 2);
}

// A lottery of roster row `row` on 2 rows of 4 desks with the front-left one switched off: seven
// desks for five students, so two desks show 「Ｎｉｌ」. Stops at the finished chart.
Data& FinishedGame(int row = 0) {
  Data& d = Boot();
  d.Room = mainlottery::first;  // the last test's game may have ended anywhere
  Tap(KeyEnter);
  Step(kBanner + 2);
  // The room keeps the last game's shape.
  const seats::Grid& grid = *seats::ClassSeat;
  while (grid.size() != 2) Tap(grid.size() > 2 ? KeyUp : KeyDown);
  while (grid[0].size() != 4) Tap(grid[0].size() > 4 ? KeyLeft : platform::KeyRight);
  ClickDesk({0, 0});
  Tap(KeyEnter);
  while (selectF::nowChoice != row) Tap(KeyDown);
  Tap(KeyEnter);
  EXPECT_EQ(d.Room, mainlottery::quota);
  Step(kBanner + 2);
  // A click on a desk while the lottery runs does nothing.
  ClickDesk({1, 1});
  EXPECT_EQ(seats::Picked, kNone);
  Hold(KeyCtrl);
  Tap(KeyEnter);
  Release(KeyCtrl);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  EXPECT_TRUE(seats::Fin(mainlottery::nowMenber));
  Step(2);
  return d;
}

int64_t Code(Seat s) { return (*seats::ClassSeat)[s.first][s.second]; }
bool Student(Seat s) { return Code(s) >= 0 && Code(s) < static_cast<int64_t>(mainlottery::member.size()); }

// Two desks holding students and one holding 「Ｎｉｌ」, from the back row.
void Desks(Seat* a, Seat* b, Seat* nil) {
  *a = *b = *nil = kNone;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 4; ++c) {
      const Seat s = {r, c};
      if (Code(s) == seats::nn) continue;
      if (!Student(s)) {
        *nil = s;
      } else if (*a == kNone) {
        *a = s;
      } else if (*b == kNone) {
        *b = s;
      }
    }
  }
}

void SaveLong() {
  Hold(KeyEnter);
  Step(101);
  Release(KeyEnter);
  Step();
}

void Ctrl(platform::Key k, bool shift = false) {
  Hold(KeyCtrl);
  if (shift) Hold(KeyShift);
  Tap(k);
  Release(KeyShift);
  Release(KeyCtrl);
}

}  // namespace

TEST_F(FinishedChart, ClicksPickTradeAndDropAndUndoRedoWalkTheTrades) {
  Classroom({{"a.txt", Lines(kFive)}});
  FinishedGame();
  const seats::Grid drawn = *seats::ClassSeat;
  Seat a, b, nil;
  Desks(&a, &b, &nil);
  ASSERT_NE(nil, kNone);

  // The hint shows until a desk is picked; the picked desk is outlined in cyan.
  using testsupport::Blue;
  using testsupport::Green;
  using testsupport::Red;
  auto hint = [] { return Green(testsupport::Brightest(424, 636, 31, 46)); };
  EXPECT_GT(hint(), 0xa0);
  ClickDesk(a);
  const uint32_t edge = testsupport::Probe(seats::CellLeft(a.second) + 2, seats::CellTop(a.first) + seats::ysize / 2);
  EXPECT_LT(Red(edge), 0x40);
  EXPECT_GT(Green(edge), 0xc0);
  EXPECT_GT(Blue(edge), 0xc0);
  EXPECT_LT(hint(), 0x60);
  Tap(KeyEscape);
  EXPECT_GT(hint(), 0xa0);

  // Picked, then every way of dropping the pick: the same desk, a desk switched off, outside
  // the grid, Esc. None of them changes the chart.
  const std::pair<const char*, std::function<void()>> drops[] = {
      {"the picked desk again", [&] { ClickDesk(a); }},
      {"a desk switched off", [] { ClickDesk({0, 0}); }},
      {"outside the grid", [] { Click(20, 20); }},
      {"Esc", [] { Tap(KeyEscape); }},
  };
  for (const auto& [what, drop] : drops) {
    ClickDesk(a);
    ASSERT_EQ(seats::Picked, a) << what;
    drop();
    EXPECT_EQ(seats::Picked, kNone) << what;
    EXPECT_EQ(*seats::ClassSeat, drawn) << what;
  }

  // Student with student.
  ClickDesk(a);
  ClickDesk(b);
  EXPECT_EQ(seats::Picked, kNone);
  EXPECT_EQ(Code(a), drawn[b.first][b.second]);
  EXPECT_EQ(Code(b), drawn[a.first][a.second]);
  const seats::Grid afterFirst = *seats::ClassSeat;
  // A student to the desk without one: 「Ｎｉｌ」 moves the other way.
  ClickDesk(nil);
  ClickDesk(a);
  EXPECT_TRUE(Student(nil));
  EXPECT_FALSE(Student(a));
  const seats::Grid afterBoth = *seats::ClassSeat;

  // Back to the chart as drawn, one trade at a time, and no further.
  Ctrl(KeyZ);
  EXPECT_EQ(*seats::ClassSeat, afterFirst);
  Ctrl(KeyZ);
  EXPECT_EQ(*seats::ClassSeat, drawn);
  Ctrl(KeyZ);
  EXPECT_EQ(*seats::ClassSeat, drawn);
  // Forward again by Ctrl+Y and Ctrl+Shift+Z, and no further.
  Ctrl(KeyY);
  EXPECT_EQ(*seats::ClassSeat, afterFirst);
  Ctrl(KeyZ, true);
  EXPECT_EQ(*seats::ClassSeat, afterBoth);
  Ctrl(KeyY);
  EXPECT_EQ(*seats::ClassSeat, afterBoth);
  // The page's bar presses the commands' own keys.
  Tap(platform::KeyUndo);
  EXPECT_EQ(*seats::ClassSeat, afterFirst);
  Tap(platform::KeyRedo);
  EXPECT_EQ(*seats::ClassSeat, afterBoth);

  // A new trade after an undo drops what could have been redone.
  Ctrl(KeyZ);
  ClickDesk(b);
  ClickDesk(nil);
  const seats::Grid branched = *seats::ClassSeat;
  Ctrl(KeyY);
  EXPECT_EQ(*seats::ClassSeat, branched);
}

TEST_F(FinishedChart, TheNamesGlideUnlessInFastMode) {
  Classroom({{"a.txt", Lines(kFive)}});
  FinishedGame();
  Seat a, b, nil;
  Desks(&a, &b, &nil);

  ClickDesk(a);
  ClickDesk(b);
  // The click's release step has passed: the glide is under way, the names drawn apart from the
  // classroom picture, and it ends within half a second.
  EXPECT_TRUE(seats::Sliding());
  EXPECT_TRUE(seats::NameHidden(a.first, a.second));
  EXPECT_TRUE(seats::NameHidden(b.first, b.second));
  EXPECT_FALSE(seats::NameHidden(nil.first, nil.second));
  const int steps = StepUntil([] { return !seats::Sliding(); }, 60);
  EXPECT_GT(steps, 5);
  EXPECT_LT(steps, 30);

  Tap(KeyF2);
  ASSERT_TRUE(progress::SpeedUp);
  ClickDesk(a);
  ClickDesk(b);
  EXPECT_FALSE(seats::Sliding());
  Ctrl(KeyZ);
  EXPECT_FALSE(seats::Sliding());
}

TEST_F(FinishedChart, SavingAgainWritesTheNextNumberOnlyForAChangedChart) {
  Classroom({{"a.txt", Lines(kFive)}});
  FinishedGame();
  SaveLong();
  ASSERT_TRUE(fs::exists("output/1_output.csv"));
  const rules::Chart first = outputf::ReadChart(ReadFile("output/1_output.csv"));

  // Unchanged: a second long press and a click on csvで保存 save nothing.
  SaveLong();
  Click(200, 453);
  Step(2);
  EXPECT_FALSE(fs::exists("output/2_output.csv"));

  // Traded and traded back: still the saved chart.
  Seat a, b, nil;
  Desks(&a, &b, &nil);
  ClickDesk(a);
  ClickDesk(b);
  Ctrl(KeyZ);
  SaveLong();
  EXPECT_FALSE(fs::exists("output/2_output.csv"));

  // Traded: the next number, with exactly those two desks changed, and the PDF beside it.
  Ctrl(KeyY);
  Click(200, 453);
  Step(2);
  ASSERT_TRUE(fs::exists("output/2_output.csv"));
  EXPECT_TRUE(fs::exists("output/2_output.pdf"));
  const rules::Chart second = outputf::ReadChart(ReadFile("output/2_output.csv"));
  ASSERT_EQ(second.size(), first.size());
  for (int r = 0; r < static_cast<int>(first.size()); ++r) {
    for (int c = 0; c < static_cast<int>(first[r].size()); ++c) {
      const Seat s = {r, c};
      if (s == a) {
        EXPECT_EQ(second[r][c], first[b.first][b.second]);
      } else if (s == b) {
        EXPECT_EQ(second[r][c], first[a.first][a.second]);
      } else {
        EXPECT_EQ(second[r][c], first[r][c]) << r << "," << c;
      }
    }
  }
  SaveLong();
  EXPECT_FALSE(fs::exists("output/3_output.csv"));
}

TEST_F(FinishedChart, ATradeThatBreaksARuleIsMadeAndToldOnStandardErrorAndIsLastTimeForTheNext) {
  const std::vector<std::string> roster = {"山田", "佐藤", "田中", "鈴木", "伊藤", "高橋"};
  // A first chart for 前回と別の席: everyone in the first seven desks' order.
  Classroom({{"a.txt", Lines(roster)}, {"a.rules", "前1: 山田\n前回と別の席\n"}});
  FinishedGame();
  // 山田 sits in the front row; trade him with someone in the back.
  Seat yamada = kNone, back = kNone;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (Code({r, c}) < 0 || !Student({r, c})) continue;
      if (seats::TeamString(Code({r, c})) == "山田") yamada = {r, c};
      if (r == 1 && back == kNone) back = {r, c};
    }
  }
  ASSERT_EQ(yamada.first, 0);
  ASSERT_NE(back, kNone);
  testing::internal::CaptureStderr();
  ClickDesk(yamada);
  ClickDesk(back);
  const std::string said = testing::internal::GetCapturedStderr();
  // Never refused.
  EXPECT_EQ(seats::TeamString(Code(back)), "山田");
  EXPECT_NE(said.find("data/a.rules 1行目: 「山田」が前から1行の席にいません"), std::string::npos) << said;
  // Taking it back breaks nothing: nothing is said; redone, it is said again.
  testing::internal::CaptureStderr();
  Ctrl(KeyZ);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("行目"), std::string::npos);
  testing::internal::CaptureStderr();
  Ctrl(KeyY);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("1行目"), std::string::npos);

  SaveLong();
  ASSERT_TRUE(fs::exists("output/1_output.csv"));
  // The next lottery's "last time" is the chart as traded.
  rules::Chart previous;
  std::string path;
  ASSERT_TRUE(rules::FindPreviousChart("output", roster, &previous, &path));
  EXPECT_EQ(previous[back.first][back.second], "山田");
  EXPECT_EQ(previous[yamada.first][yamada.second], seats::TeamString(Code(yamada)));
}

TEST(Broken, EachRuleKindAgainstASeating) {
  const rules::Chart seating = {{"A", "B", ""}, {"C", "Ｎｉｌ", "D"}};
  const rules::Chart previous = {{"B", "A", ""}, {"C", "", "D"}};
  auto rule = [](rules::Kind kind, std::vector<std::string> names, int rows = 1) {
    rules::Rule r;
    r.kind = kind;
    r.line = 7;
    r.names = std::move(names);
    r.rows = rows;
    return r;
  };
  rules::Rule fixedKept = rule(rules::Kind::Fixed, {"D"});
  fixedKept.desks = {{1, 2}};
  rules::Rule fixedBroken = rule(rules::Kind::Fixed, {"D"});
  fixedBroken.desks = {{0, 2}};
  struct Case {
    rules::Rule rule;
    const rules::Chart* previous;
    std::string said;  // "" when kept
  };
  const Case cases[] = {
      {rule(rules::Kind::Front, {"A", "B"}), nullptr, ""},
      {rule(rules::Kind::Front, {"A", "C"}), nullptr, "7行目: 「C」が前から1行の席にいません"},
      {rule(rules::Kind::Front, {"E"}), nullptr, "7行目: 「E」が前から1行の席にいません"},
      {rule(rules::Kind::Back, {"D"}), nullptr, ""},
      {rule(rules::Kind::Back, {"B"}), nullptr, "7行目: 「B」が後ろから1行の席にいません"},
      {fixedKept, nullptr, ""},
      {fixedBroken, nullptr, "7行目: 「D」が 3 x 1 の席にいません"},
      {rule(rules::Kind::Apart, {"A", "D"}), nullptr, ""},
      {rule(rules::Kind::Apart, {"A", "D", "B"}), nullptr, "7行目: 「A」と「B」が隣り合っています"},
      {rule(rules::Kind::NewSeat, {}), nullptr, ""},
      {rule(rules::Kind::NewSeat, {}), &previous, "7行目: 「C」が前回と同じ 1 x 2 の席です"},
      {rule(rules::Kind::NewNeighbours, {}), &previous, "7行目: 「A」と「B」が前回に続いて隣です"},
  };
  for (const Case& c : cases) {
    const auto said = rules::Broken({c.rule}, seating, c.previous);
    if (c.said.empty()) {
      EXPECT_TRUE(said.empty()) << said.front();
    } else {
      EXPECT_EQ(said, std::vector<std::string>{c.said});
    }
  }
}
