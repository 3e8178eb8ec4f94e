// Class lists through the whole program: a list dropped onto the window, the roster list with its
// counts, the lottery and the saved chart; and lists that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "display/display.h"
#include "loadnames/loadnames.h"
#include "mainlottery/mainlottery.h"
#include "outputf/outputf.h"
#include "rules/rules.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "support/classroom_test.h"
#include "world/world.h"

namespace fs = std::filesystem;
using namespace world;
using mainlottery::Data;
using platform::KeyCtrl;
using platform::KeyDown;
using platform::KeyEnter;

namespace {

constexpr int kBanner = 100;
constexpr int kLimit = 2000;

class RosterFlow : public ClassroomTest {};

void OpenList(Data& d) {
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::reserve);
  Step(kBanner + 2);
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
}

void Choose(int row) {
  while (selectF::nowChoice != row) Tap(KeyDown);
  Tap(KeyEnter);
}

// A school system's export: a BOM'd header of four columns, coded sexes, the empty rows a
// spreadsheet leaves at the end.
const std::string kExport =
    "\xEF\xBB\xBF出席番号,氏名,ふりがな,性別\r\n1,山田　太郎,やまだ たろう,1\r\n2,\"佐藤, 花子\",さとう はなこ,2\r\n"
    "3,田中 健,たなか けん,男\r\n,,,\r\n,,,\r\n";

TEST_F(RosterFlow, ADroppedListGoesFromTheListThroughTheLotteryOntoTheChart) {
  Classroom({{"1年A組.csv", "前の名簿\n"}});
  fs::create_directory("incoming");
  std::ofstream("incoming/1年A組.csv", std::ios::binary) << kExport;
  std::ofstream("incoming/notes.md", std::ios::binary) << "1,山田\n";
  Data& d = Boot();

  // Not a roster: said, and nothing is copied.
  testing::internal::CaptureStderr();
  DropFile((dir_ / "incoming/notes.md").string());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("notes.md"), std::string::npos);
  EXPECT_EQ(display::viewMessage, "notes.md は名簿ではありません（.txt .csv .tsv .xlsx のファイルを使えます）");
  EXPECT_FALSE(fs::exists("data/notes.md"));

  // The list of the same name stays; the new one gets a number.
  OpenList(d);
  DropFile((dir_ / "incoming/1年A組.csv").string());
  EXPECT_EQ(display::viewMessage, "名簿 1年A組 (2).csv を追加しました（3人）");
  EXPECT_EQ(world::ReadFile("data/1年A組.csv"), "前の名簿\n");
  EXPECT_EQ(world::ReadFile("data/1年A組 (2).csv"), kExport);
  EXPECT_EQ(selectF::fileNames, (std::vector<std::string>{"1年A組 (2).csv", "1年A組.csv"}));
  EXPECT_EQ(selectF::studentCounts, (std::vector<int>{3, 1}));
  EXPECT_EQ(selectF::nowChoice, 0);

  Choose(0);
  ASSERT_EQ(d.Room, mainlottery::quota);
  EXPECT_EQ(loadnames::Sexes, (std::map<std::string, loadnames::Sex>{{"山田　太郎", loadnames::Sex::Male},
                                                                      {"佐藤, 花子", loadnames::Sex::Female},
                                                                      {"田中 健", loadnames::Sex::Male}}));
  Hold(KeyCtrl);
  Tap(KeyEnter);
  Release(KeyCtrl);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));
  Hold(KeyEnter);
  Step(100);
  Release(KeyEnter);
  Step();

  // Exactly the students: no number, reading, sex code or heading on a desk.
  ASSERT_TRUE(fs::exists("output/1_output.csv"));
  const std::string chart = world::ReadFile("output/1_output.csv");
  EXPECT_NE(chart.find("\"佐藤, 花子\""), std::string::npos) << chart;
  std::vector<std::string> seated;
  for (const auto& row : outputf::ReadChart(chart)) {
    for (const auto& name : row) {
      if (!name.empty()) seated.push_back(name);
    }
  }
  std::sort(seated.begin(), seated.end());
  std::vector<std::string> expected = {"山田　太郎", "佐藤, 花子", "田中 健"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seated, expected);
}

TEST_F(RosterFlow, AListThatCannotBeReadKeepsTheListOpenWithTheReason) {
  Classroom({{"1年A組.csv", "番号,ふりがな,性別\n1,やまだ,男\n2,さとう,女\n"}, {"空.txt", ""}});
  Data& d = Boot();
  OpenList(d);
  EXPECT_EQ(selectF::studentCounts, (std::vector<int>{-1, -1}));
  struct Case {
    int row;
    std::string banner;
  } cases[] = {
      {0, "名簿 1年A組.csv: 氏名の列が見つかりません（見出し: 番号, ふりがな, 性別）"},
      {1, "名簿 空.txt: 生徒の名前がありません"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    Choose(c.row);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.Room, mainlottery::reserve);
    EXPECT_TRUE(d.Fsenntaku);
    EXPECT_EQ(display::viewMessage, c.banner);
    EXPECT_NE(said.find("data/" + c.banner.substr(c.banner.find(' ') + 1)), std::string::npos) << said;
  }
}

}  // namespace
