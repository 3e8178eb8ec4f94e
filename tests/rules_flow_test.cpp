// Seating rules through the whole program: the roster list, the real draw room and the saved chart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "display/display.h"
#include "effects/effects.h"
#include "mainlottery/mainlottery.h"
#include "outputf/outputf.h"
#include "platform/base/random.h"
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
using platform::KeyLeft;
using platform::KeyUp;

namespace {

constexpr int kBanner = 100;
constexpr int kLimit = 2000;

class RulesFlow : public ClassroomTest {};

std::string Lines(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += n + "\n";
  return s;
}

void StartGame(Data& d) {
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::reserve);
  Step(kBanner + 2);
}

// Rows fewer and columns fewer than the 5 x 6 the room starts with.
void Shrink(int rows, int columns) {
  for (int k = 0; k < rows; ++k) Tap(KeyUp);
  for (int k = 0; k < columns; ++k) Tap(KeyLeft);
}

void OpenList(Data& d) {
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
}

// Chooses row `row` of the open list.
void Choose(int row) {
  while (selectF::nowChoice != row) Tap(KeyDown);
  Tap(KeyEnter);
}

void FinishWithRevealAll() {
  Hold(KeyCtrl);
  Tap(KeyEnter);
  Release(KeyCtrl);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));
}

// Saves with a long Enter and reads the chart back.
rules::Chart Save(const std::string& file) {
  Hold(KeyEnter);
  Step(100);
  Release(KeyEnter);
  Step();
  EXPECT_TRUE(fs::exists(file));
  return outputf::ReadChart(ReadFile(file));
}

// (row, column) of every name on the chart.
std::map<std::string, seats::Seat> Places(const rules::Chart& chart) {
  std::map<std::string, seats::Seat> at;
  for (int r = 0; r < static_cast<int>(chart.size()); ++r) {
    for (int c = 0; c < static_cast<int>(chart[r].size()); ++c) {
      if (!chart[r][c].empty()) {
        EXPECT_EQ(at.count(chart[r][c]), 0u) << chart[r][c] << " twice";
        at[chart[r][c]] = {r, c};
      }
    }
  }
  return at;
}

const std::vector<std::string> kClass = {"山田太郎", "佐藤花子", "田中健太", "鈴木一郎", "伊藤さくら", "髙橋美咲",
                                         "渡辺", "山本", "中村", "小林", "加藤"};

TEST_F(RulesFlow, TheWholeRoadWithARulesFileKeepsEveryRuleOnTheSavedChart) {
  const std::string rulesText =
      "# 1年A組\r\n"
      "前: 山田太郎, 佐藤花子\r\n"
      "離す: 田中健太、鈴木一郎、伊藤さくら\r\n"
      "固定: 髙橋美咲 = ３ x ２\r\n"
      "back1: 渡辺\r\n";
  Classroom({{"a.txt", "A\nB\n"}, {"b.txt", Lines(kClass)}, {"b.rules", "\xEF\xBB\xBF" + rulesText}});
  Data& d = Boot();
  StartGame(d);
  Shrink(2, 2);  // 3 x 4: twelve desks for eleven students
  OpenList(d);
  Step(2);

  // The list offers the two rosters, not the rules file, and marks the one with rules.
  EXPECT_EQ(selectF::fileNames, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(selectF::withRules, (std::vector<bool>{false, true}));
  using testsupport::Blue;
  using testsupport::Green;
  using testsupport::Red;
  // b.txt is the row below the bar (y 285): its small grey label at the panel's right edge.
  const uint32_t label = testsupport::Brightest(454, 520, 286, 302);
  EXPECT_GT(Green(label), 0xa0);
  EXPECT_NEAR(Red(label), Blue(label), 0x10);
  // a.txt, on the bar, has none: nothing grey there, only the red of the bar.
  EXPECT_LT(Green(testsupport::Brightest(454, 520, 241, 257)), 0x80);

  Choose(1);
  ASSERT_EQ(d.Room, mainlottery::quota);
  Step(kBanner + 2);

  // Two single pulls, shown and counted as always.
  for (int k = 1; k <= 2; ++k) {
    Tap(KeyEnter);
    StepUntil([] { return effects::CheckEffectEnd(); }, kLimit);
    Step();
    Tap(KeyEnter);
    EXPECT_EQ(mainlottery::nowMenber, k);
  }
  FinishWithRevealAll();
  const rules::Chart chart = Save("output/1_output.csv");

  // The chart is written as always, and keeps every rule.
  std::string expected = "\xEF\xBB\xBF";
  for (const auto& row : *seats::ClassSeat) {
    for (int64_t code : row) expected += code >= 0 ? "," + seats::TeamString(code) : ", ";
    expected += "\n";
  }
  EXPECT_EQ(ReadFile("output/1_output.csv"), expected);
  auto at = Places(chart);
  ASSERT_EQ(at.size(), kClass.size());
  EXPECT_LT(at["山田太郎"].first, 2);
  EXPECT_LT(at["佐藤花子"].first, 2);
  EXPECT_EQ(at["髙橋美咲"], (seats::Seat{1, 2}));
  EXPECT_EQ(at["渡辺"].first, 2);
  const char* apart[] = {"田中健太", "鈴木一郎", "伊藤さくら"};
  for (const char* a : apart) {
    for (const char* b : apart) {
      if (a != b) {
        EXPECT_FALSE(rules::Neighbours(at[a], at[b])) << a << " " << b;
      }
    }
  }
}

TEST_F(RulesFlow, OldDesksAndOldNeighboursOfThePreviousChartAreLeftBehind) {
  std::vector<std::string> names;
  for (int k = 0; k < 10; ++k) names.push_back("生徒" + std::to_string(k));
  // Last time this class sat on 3 x 4 desks; a later chart belongs to another class.
  std::string previous = "\xEF\xBB\xBF";
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const int k = r * 4 + c;
      previous += k < 10 ? "," + names[k] : ",Ｎｉｌ";
    }
    previous += "\n";
  }
  Classroom({{"c.txt", Lines(names)}, {"c.rules", "前回と別の席\nnew neighbours\n"}});
  std::ofstream("output/4_output.csv", std::ios::binary) << previous;
  std::ofstream("output/7_output.csv", std::ios::binary) << "\xEF\xBB\xBF,生徒0,X,Y\n,Z,W,V\n";
  Data& d = Boot();
  StartGame(d);
  Shrink(1, 1);  // 4 x 5 this time
  OpenList(d);
  Choose(0);
  // Rejection rarely meets both rules at once on so small a room: the draw may take some frames.
  StepUntil([&] { return d.Room == mainlottery::quota; }, kLimit);
  ASSERT_EQ(d.Room, mainlottery::quota);
  Step(kBanner + 2);
  FinishWithRevealAll();
  auto before = Places(outputf::ReadChart(previous));
  auto now = Places(Save("output/8_output.csv"));
  ASSERT_EQ(now.size(), names.size());
  for (const auto& a : names) {
    EXPECT_NE(now[a], before[a]) << a;
    for (const auto& b : names) {
      if (a != b && rules::Neighbours(before[a], before[b])) {
        EXPECT_FALSE(rules::Neighbours(now[a], now[b])) << a << " " << b;
      }
    }
  }
}

TEST_F(RulesFlow, WithoutARulesFileTheDrawIsTheSameForTheSameSeed) {
  const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G"};
  // Another roster's rules change nothing for this one.
  Classroom({{"a.txt", Lines(names)}, {"b.txt", "X\nY\n"}, {"b.rules", "前: X\n"}});
  Data& d = Boot();
  StartGame(d);
  Shrink(3, 3);  // 2 x 3
  OpenList(d);
  const uint64_t seed = std::random_device{}();
  platform::ShuffleSource().seed(seed);
  Choose(0);
  // Rejection rarely meets both rules at once on so small a room: the draw may take some frames.
  StepUntil([&] { return d.Room == mainlottery::quota; }, kLimit);
  ASSERT_EQ(d.Room, mainlottery::quota);

  // The roster's shuffle, then the desks' shuffle, from the same source and nothing else.
  std::mt19937_64 source(seed);
  auto shuffle = [&](auto& list) {
    for (size_t i = list.size(); i-- > 1;) {
      std::swap(list[i], list[std::uniform_int_distribution<size_t>(0, i)(source)]);
    }
  };
  std::vector<std::string> member = names;
  shuffle(member);
  std::vector<seats::Seat> gap;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) gap.emplace_back(r, c);
  }
  shuffle(gap);
  EXPECT_EQ(mainlottery::member, member);
  EXPECT_EQ(seats::Gap, gap);
  EXPECT_EQ(platform::ShuffleSource()(), source());
}

// Rules that cannot be kept: each ends at the roster list with its reason in the banner.
struct Refusal {
  const char* name;
  std::string roster, rules;
  int rowsOff, columnsOff;
  bool firstDeskOff;
  std::string banner;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refused : public RulesFlow, public testing::WithParamInterface<Refusal> {};

TEST_P(Refused, TheRosterListStaysWithTheReasonInTheBanner) {
  const Refusal& c = GetParam();
  Classroom({{"a.txt", c.roster}, {"a.rules", c.rules}});
  Data& d = Boot();
  StartGame(d);
  Shrink(c.rowsOff, c.columnsOff);
  if (c.firstDeskOff) Click(60, 60);
  OpenList(d);
  testing::internal::CaptureStderr();
  Choose(0);
  // A refusal the draw itself finds (no arrangement at all) takes some frames to prove.
  if (StepUntil([] { return !display::viewMessage.empty(); }, 600) > 0) Step(2);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(d.Room, mainlottery::reserve);
  EXPECT_TRUE(d.Fsenntaku);
  EXPECT_EQ(display::viewMessage, c.banner);
  EXPECT_NE(said.find("data/a.rules"), std::string::npos) << said;
  // The full text on standard error: the same reason, after the file and the line.
  const std::string reason = c.banner.substr(c.banner.find(": ") + 2);
  EXPECT_NE(said.find(reason), std::string::npos) << said;
  // The band over the list, at the edge of the screen where only the fire is otherwise.
  EXPECT_LE(testsupport::Red(testsupport::Probe(600, 250)), 0x40);
  Step(300);
  EXPECT_TRUE(display::viewMessage.empty());

  // Mended, the same roster starts its lottery.
  std::ofstream("data/a.rules") << "# nothing yet\n";
  Tap(KeyEnter);
  EXPECT_EQ(d.Room, mainlottery::quota);
}

const std::string kSeven = "A\nB\nC\nD\nE\nF\nG\n";

INSTANTIATE_TEST_SUITE_P(
    RulesFlow, Refused,
    testing::Values(
        Refusal{"TooManyAtTheFront", kSeven, "front1: A, B, C, D, E, F, G", 0, 0, false,
                "ルール 1行目: 前から1行の席は6席しかありません（7人）"},
        Refusal{"FixedDeskSwitchedOff", kSeven, "固定: A = 1 x 1", 0, 0, true, "ルール 1行目: 1 x 1 は席のない場所です"},
        Refusal{"FixedDeskTakenTwice", kSeven, "固定: A = 2 x 1\n固定: B = 2 x 1", 0, 0, false,
                "ルール 2行目: 2 x 1 にはもう「A」が固定されています"},
        Refusal{"UnknownName", kSeven, "# 1\n\n離す: A, 山田", 0, 0, false, "ルール 3行目: 「山田」は名簿にいません"},
        Refusal{"NotARule", kSeven, "前: A\nよろしく", 0, 0, false, "ルール 2行目: ルールとして読めません"},
        Refusal{"TooManyApart", "A\nB\nC\n", "離す: A, B, C", 4, 3, false,
                "ルール 1行目: この教室で離して座れるのは2人までです（3人）"},
        Refusal{"NoArrangement", "A\nB\nC\n", "離す: A, B\n離す: B, C\n離す: A, C", 4, 3, false,
                "ルール 1行目と2行目: すべてのルールを守る並べ方はありません"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
