// Seating rules: reading the file, checking it against a roster and a grid, and drawing.
#include "rules/rules.h"

#include "rules/grouped.h"
#include "rules/parts.h"
#include "rules/positions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <random>

#include "outputf/outputf.h"
#include "rules/parts.h"
#include "support/scratch.h"

namespace {

// Holds draws counted per seating to equal frequencies by chi-square. The bound lies about six
// standard deviations above the mean, so a fair draw fails it far less than once in a million
// runs, while a draw that favours some seatings by a tenth already exceeds it.
template <class Counts>
void ExpectEvenlyDrawn(const Counts& count, double expected, const std::string& what) {
  double chi = 0;
  for (const auto& [a, n] : count) chi += std::pow(n - expected, 2.0) / expected;
  const double df = static_cast<double>(count.size() - 1);
  EXPECT_LT(chi, df + 6 * std::sqrt(2 * df)) << count.size() << " seatings: " << what;
}

using rules::Kind;
using seats::Grid;
using seats::nn;
using seats::pl;

std::string Describe(const std::vector<rules::Rule>& list) {
  static const std::map<Kind, std::string> kinds = {{Kind::Front, "front"}, {Kind::Back, "back"},
                                                    {Kind::Apart, "apart"}, {Kind::Fixed, "fixed"},
                                                    {Kind::NewSeat, "newseat"},
                                                    {Kind::NewNeighbours, "newneighbours"},
                                                    {Kind::Mixed, "mixed"}, {Kind::Area, "area"},
                                                    {Kind::Together, "together"}};
  std::string s;
  for (const auto& r : list) {
    if (!s.empty()) s += " ";
    s += kinds.at(r.kind);
    if (r.kind == Kind::Front || r.kind == Kind::Back) s += std::to_string(r.rows);
    if (r.kind == Kind::Apart && r.reach != 1) s += std::to_string(r.reach);
    if (r.kind == Kind::Mixed) s += r.pattern == rules::Pattern::Checker ? "-checker" : r.pattern == rules::Pattern::Columns ? "-columns" : "-side";
    if (r.kind == Kind::Together) s += r.side ? "-side" : "-near";
    for (const rules::Span& a : r.area) {
      s += a.what == rules::Span::Columns ? "-c" : a.what == rules::Span::Rows ? "-r" : "-d";
      s += std::to_string(a.lo + 1) + "." + std::to_string(a.hi + 1);
    }
    if (!r.names.empty()) {
      s += "[";
      for (size_t k = 0; k < r.names.size(); ++k) {
        if (k > 0) s += ",";
        s += r.names[k];
        if (r.kind == Kind::Fixed) {
          s += "=" + std::to_string(r.desks[k].second + 1) + "x" + std::to_string(r.desks[k].first + 1);
        }
      }
      s += "]";
    }
    s += "@" + std::to_string(r.line);
  }
  return s;
}

TEST(RulesFile, EachKeywordInBothLanguagesAndEveryWidth) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string text, want;
  } cases[] = {
      {"前: 山田太郎, 佐藤花子", "front2[山田太郎,佐藤花子]@1"},
      {"front: A,B", "front2[A,B]@1"},
      {"Front 3: A", "front3[A]@1"},
      {"前３：Ａさん、B", "front3[Ａさん,B]@1"},
      {"前12: A", "front12[A]@1"},
      {"後: A", "back2[A]@1"},
      {"後ろ１： A", "back1[A]@1"},
      {"back2: A", "back2[A]@1"},
      {"離す: 田中健太, 鈴木一郎, 伊藤さくら", "apart[田中健太,鈴木一郎,伊藤さくら]@1"},
      {"apart: A，B、C, A", "apart[A,B,C]@1"},
      {"固定: 髙橋美咲 = 3 x 2", "fixed[髙橋美咲=3x2]@1"},
      {"fixed: A = ３ｘ２, B＝1×1", "fixed[A=3x2,B=1x1]@1"},
      {"固定：A=10X12", "fixed[A=10x12]@1"},
      {"前回と別の席", "newseat@1"},
      {"new seat", "newseat@1"},
      {"New Seat:", "newseat@1"},
      {"前回の隣と離す", "newneighbours@1"},
      {"new neighbours", "newneighbours@1"},
      {"new neighbors", "newneighbours@1"},
      {"# a comment\n\n  前: A  # the rest is a comment\n＃ full-width too", "front2[A]@3"},
      {bom + "前: A\r\nback: B\r\n\r\n", "front2[A]@1 back2[B]@2"},
      {"前：\u3000A\u3000、\u3000B\u3000", "front2[A,B]@1"},
      {"", ""},
      {"前: A\r後: B\r", "front2[A]@1 back2[B]@2"},  // old Mac line ends
  };
  for (const Case& c : cases) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(c.text, &list, &problem)) << c.text << ": " << problem.text;
    EXPECT_EQ(Describe(list), c.want) << c.text;
  }
}

TEST(RulesFile, TheRulesTeachersAskForNext) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"男女: 市松", "mixed-checker@1"},
      {"男女：列\nmixed: side", "mixed-columns@1 mixed-side@2"},
      {"boys and girls: checkerboard", "mixed-checker@1"},
      {"列1: A, B", "area-c1.1[A,B]@1"},
      {"列５－６： A", "area-c5.6[A]@1"},
      {"行2-3: A", "area-r2.3[A]@1"},
      {"columns 5-6: A", "area-c5.6[A]@1"},
      {"席 窓側 = 列6\n窓側: A, B", "area-c6.6[A,B]@2"},
      {"ドア: A\n席 ドア = 1 x 1, 1 x 2", "area-d1.1-d2.1[A]@1"},
      {"desks door = 1x1\ndoor: A", "area-d1.1[A]@2"},
      {"隣: A, B", "together-side[A,B]@1"},
      {"近く: A, B", "together-near[A,B]@1"},
      {"near: A, B", "together-near[A,B]@1"},
      {"離す2: A, B, C", "apart2[A,B,C]@1"},
      {"離す１: A, B", "apart[A,B]@1"},
      {"apart 2: A, B", "apart2[A,B]@1"},
  };
  for (const Case& c : cases) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(c.text, &list, &problem)) << c.text << ": " << problem.text;
    EXPECT_EQ(Describe(list), c.want) << c.text;
  }
  struct Bad {
    std::string text;
    int line;
    std::string says;
  } bad[] = {
      {"離す: A", 1, "離すには2人以上の名前を書いてください"},
      {"離す: A, A", 1, "離すには2人以上の名前を書いてください"},
      {"隣: A, B, C", 1, "隣には2人の名前を書いてください"},
      {"男女: まぜる", 1, "男女の並べ方は「市松」「列」「横」のどれかです"},
      {"席 窓側 = 窓\n", 1, "「窓」は席として読めません（列6、行2-3、3 x 2 など）"},
      {"窓側: A", 1, "ルールとして読めません"},
  };
  for (const Bad& b : bad) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    EXPECT_FALSE(rules::Parse(b.text, &list, &problem)) << b.text;
    EXPECT_EQ(problem.line, b.line) << b.text;
    EXPECT_EQ(problem.text, b.says) << b.text;
  }
}

TEST(RulesFile, ALineThatIsNotARuleIsNamedWithItsNumber) {
  struct Case {
    std::string text;
    int line;
    std::string says;
  } cases[] = {
      {"よろしくお願いします", 1, "ルールとして読めません"},
      {"# ok\n\n前 A", 3, "ルールとして読めません（「:」がありません）"},
      {"前: A\n横: B", 2, "ルールとして読めません"},
      {"前0: A", 1, "行の数は1以上で書いてください"},
      {"前の方: A", 1, "ルールとして読めません"},
      {"離す:", 1, "名前がありません"},
      {"前: 、 ,", 1, "名前がありません"},
      {"固定: A", 1, "固定の席は「名前 = 3 x 2」と書いてください"},
      {"固定: A = 3", 1, "固定の席は「名前 = 3 x 2」と書いてください"},
      {"固定: A = 0 x 1", 1, "固定の席は「名前 = 3 x 2」と書いてください"},
      {"固定: = 1 x 1", 1, "固定の席は「名前 = 3 x 2」と書いてください"},
      {"new seat: A", 1, "このルールには名前を書きません"},
  };
  for (const Case& c : cases) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_FALSE(rules::Parse(c.text, &list, &problem)) << c.text;
    EXPECT_EQ(problem.line, c.line) << c.text;
    EXPECT_EQ(problem.text, c.says) << c.text;
  }
}

// ---- Checking against a roster and a grid ----

Grid Free(int rows, int columns) { return Grid(rows, std::vector<int64_t>(columns, pl)); }

const std::vector<std::string> kSix = {"A", "B", "C", "D", "E", "F"};

TEST(RulesCheck, RulesThatCannotBeKeptAreRefusedOnTheirLine) {
  Grid off = Free(3, 3);
  off[0][2] = nn;
  struct Case {
    const char* what;
    std::string text;
    Grid grid;
    std::vector<std::string> roster;
    int line;
    std::string says;
  } cases[] = {
      {"unknown name", "前: A\n離す: B, 山田", Free(2, 3), kSix, 2, "「山田」は名簿にいません"},
      {"name twice in the roster", "前: A", Free(2, 3), {"A", "A", "B"}, 1,
       "「A」は名簿に2人以上いて、どちらか決められません"},
      {"too many at the front", "前1: A, B\n前1: C, D", Free(3, 3), kSix, 2,
       "前から1行の席は3席しかありません（4人）"},
      {"too many at the back", "後2: A, B, C, D, E", Free(3, 2), kSix, 1,
       "後ろから2行の席は4席しかありません（5人）"},
      {"front desks switched off", "前1: A, B, C", off, kSix, 1, "前から1行の席は2席しかありません（3人）"},
      {"fixed desk switched off", "固定: A = 3 x 1", off, kSix, 1, "3 x 1 は席のない場所です"},
      {"fixed desk outside the room", "\n固定: A = 4 x 1", Free(3, 3), kSix, 2, "4 x 1 の席は教室にありません"},
      {"fixed desk taken twice", "固定: A = 1 x 1\n固定: B = 1 x 1", Free(3, 3), kSix, 2,
       "1 x 1 にはもう「A」が固定されています"},
      {"student fixed twice", "固定: A = 1 x 1, A = 2 x 1", Free(3, 3), kSix, 1,
       "「A」はもう 1 x 1 に固定されています"},
      {"front and back apart", "前1: A\n後1: A", Free(3, 3), kSix, 2, "「A」の座れる席がありません"},
      {"fixed desk behind the front rows", "前1: A\n固定: A = 1 x 3", Free(3, 3), kSix, 2,
       "「A」の座れる席がありません"},
      {"front and fixed together", "前1: A, B\n固定: C = 1 x 1, D = 2 x 1", Free(3, 3), kSix, 2,
       "ほかのルールと合わせると席が足りません"},
      {"more must-sit students than desks", "前: A, B, C\n後: D", Free(1, 3), kSix, 2,
       "後ろから2行の席は3席しかありません（4人）"},
      {"boys and girls without a sex column", "前: A\n男女: 市松", Free(2, 3), kSix, 2,
       "男女のルールには名簿の「性別」の列が要ります"},
      {"column outside the room", "列4: A", Free(2, 3), kSix, 1, "列4 は教室にありません（3列まで）"},
      {"row outside the room", "行2-3: A", Free(2, 3), kSix, 1, "行3 は教室にありません（2行まで）"},
      {"named desk switched off", "席 角 = 3 x 1\n角: A", off, kSix, 2, "3 x 1 は席のない場所です"},
      {"too many in one column", "列1: A, B, C, D", Free(3, 3), kSix, 1, "ほかのルールと合わせると席が足りません"},
      // 13 kept apart on 6 x 7 desks: at most 12 fit, counted before any draw.
      {"too many kept apart", "離す: A, B, C, D, E, F, G, H, I, J, K, L, M", Free(6, 7),
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"}, 1, "この教室で離して座れるのは12人までです（13人）"},
      {"too many kept two apart", "離す2: A, B, C, D, E", Free(3, 7), kSix, 1, "この教室で2席離して座れるのは3人までです（5人）"},
      {"the same student twice in other widths", "隣: 山田太郎, 山田　太郎", Free(2, 3), {"山田 太郎", "B"}, 1,
       "同じ人が2回書かれています"},
      {"two roster names alike once blanks go", "前: 山田太郎", Free(2, 3), {"山田 太郎", "山田　太郎", "B"}, 1,
       "「山田太郎」は名簿に2人以上いて、どちらか決められません"},
  };
  for (const Case& c : cases) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(c.text, &list, &problem)) << c.what;
    rules::Model model;
    ASSERT_FALSE(rules::Check(list, c.roster, c.grid, nullptr, &model, &problem)) << c.what;
    EXPECT_EQ(problem.line, c.line) << c.what;
    EXPECT_EQ(problem.text, c.says) << c.what;
  }
}

rules::Model MustCheck(const std::string& text, const std::vector<std::string>& roster, const Grid& grid,
                       const rules::Chart* previous = nullptr) {
  std::vector<rules::Rule> list;
  rules::Problem problem;
  rules::Model model;
  EXPECT_TRUE(rules::Parse(text, &list, &problem)) << problem.text;
  EXPECT_TRUE(rules::Check(list, roster, grid, previous, &model, &problem)) << problem.line << problem.text;
  return model;
}

// ---- Drawing ----

// Where each student sits, as (row, column), or (-1, -1) without a desk.
using Places = std::map<std::string, seats::Seat>;
bool Near(seats::Seat a, seats::Seat b) {
  return a.first >= 0 && b.first >= 0 && std::abs(a.first - b.first) <= 1 && std::abs(a.second - b.second) <= 1;
}

// Every way to give min(students, desks) students a desk each.
void Enumerate(int students, int desks, std::vector<int>& seat, int s, std::vector<bool>& used, int seated,
               std::vector<std::vector<int>>* out) {
  if (s == students) {
    if (seated == std::min(students, desks)) out->push_back(seat);
    return;
  }
  seat[s] = -1;
  if (students - s - 1 >= std::min(students, desks) - seated) Enumerate(students, desks, seat, s + 1, used, seated, out);
  for (int d = 0; d < desks; ++d) {
    if (used[d]) continue;
    used[d] = true;
    seat[s] = d;
    Enumerate(students, desks, seat, s + 1, used, seated + 1, out);
    used[d] = false;
  }
  seat[s] = -1;
}

TEST(RulesDraw, EveryValidArrangementIsEquallyLikelyAndNoInvalidOneAppears) {
  // What each set of rules means, written out again here independently of the module.
  struct Case {
    int rows, columns;
    std::string text;
    std::vector<std::string> roster;
    bool (*valid)(const Places&);
  };
  // A student a rule names always gets a desk, even with more students than desks.
  auto frontFApartAB = [](const Places& p) {
    return p.at("F").first == 0 && p.at("A").first >= 0 && p.at("B").first >= 0 && !Near(p.at("A"), p.at("B"));
  };
  // Front and back rows that overlap without one holding the other.
  auto overlapping = [](const Places& p) {
    return p.at("A").first >= 0 && p.at("A").first < 2 && p.at("B").first >= 0 && p.at("B").first < 2 &&
           p.at("C").first >= 1;
  };
  const Case cases[] = {
      // On 2 x 3 desks: as many students as desks, one desk left over, one student left without a desk.
      {2, 3, "前1: F\n離す: A, B", {"A", "B", "C", "D", "E", "F"}, frontFApartAB},
      {2, 3, "前1: F\n離す: A, B", {"A", "B", "C", "D", "F"}, frontFApartAB},
      {2, 3, "前1: F\n離す: A, B", {"A", "B", "C", "D", "E", "F", "G"}, frontFApartAB},
      {3, 2, "前2: A, B\n後2: C", {"A", "B", "C", "D", "E", "F"}, overlapping},
  };
  std::mt19937_64 source(std::random_device{}());
  for (const Case& c : cases) {
    const int desks = c.rows * c.columns;
    const int students = static_cast<int>(c.roster.size());
    const rules::Model model = MustCheck(c.text, c.roster, Free(c.rows, c.columns));
    std::vector<std::vector<int>> all;
    std::vector<int> seat(students, -1);
    std::vector<bool> used(desks, false);
    Enumerate(students, desks, seat, 0, used, 0, &all);
    std::map<std::vector<int>, long> count;
    for (const auto& a : all) {
      Places places;
      for (int s = 0; s < students; ++s) {
        places[c.roster[s]] = a[s] < 0 ? seats::Seat{-1, -1} : model.desks[a[s]];
      }
      if (c.valid(places)) count[a] = 0;
    }
    const long valid = static_cast<long>(count.size());
    ASSERT_GT(valid, 10);
    const long perArrangement = 200, draws = valid * perArrangement;
    for (long k = 0; k < draws; ++k) {
      rules::Arrangement a;
      ASSERT_EQ(rules::Draw(model, source, &a), rules::How::Rejection);
      auto it = count.find(a);
      ASSERT_NE(it, count.end()) << "an arrangement that breaks a rule: " << c.text << ", " << students;
      ++it->second;
    }
    ExpectEvenlyDrawn(count, perArrangement, c.text + ", " + std::to_string(students));
  }
}

// Whether the desks of these students form the pattern under one of its colourings: each
// student of one sex on one colour, with at most `off` students on the other.
bool Mixed(const Places& p, const std::string& boys, int (*colour)(seats::Seat, int), int colourings, int off) {
  for (int c = 0; c < colourings; ++c) {
    int wrong = 0;
    for (const auto& [name, at] : p) {
      if (at.first < 0) continue;
      const bool boy = boys.find(name) != std::string::npos;
      wrong += (colour(at, c) == 0) != boy;
    }
    if (wrong <= off) return true;
  }
  return false;
}
int Checker(seats::Seat d, int c) { return (d.first + d.second + c) & 1; }
int Side(seats::Seat d, int c) { return (d.second + (c >> d.first)) & 1; }

TEST(RulesDraw, TheNewRulesDrawEveryValidArrangementAlikeExactlyOrByTheChain) {
  struct Case {
    int rows, columns;
    std::string text, boys;  // the students of the roster that are boys; the others are girls
    bool (*valid)(const Places&);
    bool exact;  // drawn by rejection; otherwise by the chain
  } cases[] = {
      {2, 3, "男女: 市松\n前1: A", "ABC",
       [](const Places& p) { return p.at("A").first == 0 && Mixed(p, "ABC", Checker, 2, 0); }, true},
      {2, 3, "男女: 横\n隣: A, D", "ABC",
       [](const Places& p) {
         return p.at("A").first == p.at("D").first && std::abs(p.at("A").second - p.at("D").second) == 1 &&
                Mixed(p, "ABC", Side, 4, 0);
       },
       true},
      {2, 4, "離す2: A, B\n列1: C", "",
       [](const Places& p) {
         return p.at("C").second == 0 && std::max(std::abs(p.at("A").first - p.at("B").first),
                                                  std::abs(p.at("A").second - p.at("B").second)) > 2;
       },
       true},
      {2, 3, "近く: A, B\n席 窓 = 列3, 1 x 1\n窓: C", "",
       [](const Places& p) {
         return Near(p.at("A"), p.at("B")) && (p.at("C").second == 2 || p.at("C") == seats::Seat{0, 0});
       },
       true},
      // Four boys and two girls on three desks of each colour: one boy sits off the pattern.
      {2, 3, "男女: 市松", "ABCD", [](const Places& p) { return Mixed(p, "ABCD", Checker, 2, 1); }, false},
      {2, 3, "男女: 市松\n離す: A, B", "ABC",
       [](const Places& p) { return !Near(p.at("A"), p.at("B")) && Mixed(p, "ABC", Checker, 2, 0); }, false},
      // The head counts fit the colours, but column 1 holds one desk of each: one boy there sits
      // off the pattern, and so then does one girl; nobody more.
      {2, 3, "男女: 市松\n列1: A, B", "ABC",
       [](const Places& p) { return p.at("A").second == 0 && p.at("B").second == 0 && Mixed(p, "ABC", Checker, 2, 2); },
       false},
  };
  std::mt19937_64 source(std::random_device{}());
  for (const Case& c : cases) {
    const int desks = c.rows * c.columns;
    std::map<std::string, loadnames::Sex> sexes;
    for (const std::string& name : kSix) {
      sexes[name] = c.boys.find(name) != std::string::npos ? loadnames::Sex::Male : loadnames::Sex::Female;
    }
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(c.text, &list, &problem)) << c.text;
    rules::Model model;
    ASSERT_TRUE(rules::Check(list, kSix, Free(c.rows, c.columns), nullptr, &model, &problem, sexes)) << problem.text;
    std::vector<std::vector<int>> all;
    std::vector<int> seat(6, -1);
    std::vector<bool> used(desks, false);
    Enumerate(6, desks, seat, 0, used, 0, &all);
    std::map<std::vector<int>, long> count;
    for (const auto& a : all) {
      Places places;
      for (int s = 0; s < 6; ++s) places[kSix[s]] = model.desks[a[s]];
      if (c.valid(places)) count[a] = 0;
    }
    const long valid = static_cast<long>(count.size());
    ASSERT_GT(valid, 10) << c.text;
    const long perArrangement = c.exact ? 200 : 40, draws = valid * perArrangement;
    for (long k = 0; k < draws; ++k) {
      rules::Arrangement a;
      const rules::How how = rules::Draw(model, source, &a, c.exact ? rules::Limits{} : rules::Limits{0, 10});
      ASSERT_EQ(how, c.exact ? rules::How::Rejection : rules::How::Chain) << c.text;
      auto it = count.find(a);
      ASSERT_NE(it, count.end()) << "an arrangement that breaks a rule: " << c.text;
      ++it->second;
    }
    ExpectEvenlyDrawn(count, perArrangement, c.text);
  }
}

TEST(RulesDraw, GroupsKeptApartAndWhoSitsOffThePatternAreDrawnExactly) {
  // The groups' desk sets are counted row by row and one is drawn; with 男女 the boys' and the
  // girls' groups are counted on their own colours, and who sits off the pattern is drawn with
  // its weight. Each case is checked against every seating of its small room. A student whose
  // sex is not given may sit on either colour.
  struct Case {
    int rows, columns;
    std::string text;
    std::vector<std::string> roster;
    std::string boys, girls;  // with 男女
  } cases[] = {
      {2, 4, "離す: A, B\n離す: C, D", {"A", "B", "C", "D"}, "", ""},
      {1, 7, "離す2: A, B, C", {"A", "B", "C", "D", "E"}, "", ""},
      {4, 3, "離す: A, B, C", {"A", "B", "C"}, "", ""},
      // One student more than desks, one at the front: every one a rule names gets a desk.
      {2, 3, "前1: G\n離す: A, B", {"A", "B", "C", "D", "E", "F", "G"}, "", ""},
      {2, 4, "男女: 市松\n離す: A, B\n離す: D, E", {"A", "B", "C", "D", "E", "F", "G"}, "ABC", "DEF"},
      {3, 3, "男女: 市松\n離す: A, D, F", {"A", "B", "C", "D", "E", "F"}, "ABC", "DE"},
      {2, 4, "男女: 横\n離す: A, B\n前1: D", {"A", "B", "C", "D", "E", "F", "G"}, "ABC", "DEF"},
      // Five boys on four desks of their colour: one sits off the pattern, a named one or not.
      {2, 4, "男女: 市松\n離す: A, B\n前1: F", {"A", "B", "C", "D", "E", "F", "G"}, "ABCDE", "FG"},
      {2, 3, "男女: 市松\n前1: A", {"A", "B", "C", "D", "E", "F"}, "ABCD", "EF"},
      // Seven on six desks: who goes without a desk is drawn too, of either sex or of neither.
      {2, 3, "男女: 市松\n前1: A", {"A", "B", "C", "D", "E", "F", "G"}, "ABCD", "EFG"},
      {2, 3, "男女: 市松\n前1: A", {"A", "B", "C", "D", "E", "F", "G", "H"}, "ABC", "DE"},
      {2, 3, "男女: 列\n離す: A, B", {"A", "B", "C", "D", "E", "F", "G"}, "ABC", "DE"},
  };
  std::mt19937_64 source(2301);
  for (const Case& c : cases) {
    std::map<std::string, loadnames::Sex> sexes;
    for (const std::string& name : c.roster) {
      sexes[name] = c.boys.find(name) != std::string::npos    ? loadnames::Sex::Male
                    : c.girls.find(name) != std::string::npos ? loadnames::Sex::Female
                                                              : loadnames::Sex::Unknown;
    }
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(c.text, &list, &problem)) << c.text;
    rules::Model model;
    ASSERT_TRUE(rules::Check(list, c.roster, Free(c.rows, c.columns), nullptr, &model, &problem,
                             c.boys.empty() ? std::map<std::string, loadnames::Sex>{} : sexes))
        << problem.text;
    const int students = model.students, desks = static_cast<int>(model.desks.size());
    std::vector<std::vector<int>> all;
    std::vector<int> seat(students, -1);
    std::vector<bool> used(desks, false);
    Enumerate(students, desks, seat, 0, used, 0, &all);
    std::map<rules::Arrangement, long> count;
    for (const auto& a : all) {
      if (rules::Keeps(model, a)) count[a] = 0;
    }
    const long valid = static_cast<long>(count.size());
    ASSERT_GT(valid, 10) << c.text;
    rules::Grouped grouped(model);
    while (!grouped.Build(1'000'000)) {
    }
    ASSERT_TRUE(grouped.Usable()) << c.text;
    const long perArrangement = 100;
    for (long k = 0; k < valid * perArrangement; ++k) {
      rules::Arrangement a;
      while (!grouped.Try(source, &a)) {
      }
      auto it = count.find(a);
      ASSERT_NE(it, count.end()) << "a seating that breaks a rule: " << c.text;
      ++it->second;
    }
    ExpectEvenlyDrawn(count, perArrangement, c.text);
  }
}

TEST(RulesDraw, ACountMadeASliceAtATimeCountsAndDrawsAsOneMadeAtOnce) {
  // The desk sets of groups kept apart, counted in one go and a step or a few at a time: the
  // same count to the last bit, the same giving up past the work allowed, the same draws.
  struct Part {
    int size, reach, family;
    int colour;  // the desks it may take: -1 all, else those of this checkerboard colour
  };
  struct Room {
    const char* what;
    int rows, columns;
    std::vector<Part> parts;
    long work;
  } rooms[] = {
      {"one group", 3, 4, {{4, 1, -1, -1}}, 20'000'000},
      {"two groups", 4, 5, {{3, 1, -1, -1}, {2, 1, -1, -1}}, 20'000'000},
      {"a group's boys and girls", 4, 5, {{2, 1, 0, 0}, {3, 1, 0, 1}}, 20'000'000},
      {"kept two apart beside one apart", 5, 5, {{3, 2, -1, -1}, {2, 1, -1, -1}}, 20'000'000},
      {"the fullest group of 6 x 7", 6, 7, {{12, 1, -1, -1}}, 20'000'000},
      {"too much work", 6, 7, {{12, 1, -1, -1}, {12, 1, -1, -1}}, 20'000},
  };
  for (const Room& room : rooms) {
    std::vector<seats::Seat> desks;
    for (int r = 0; r < room.rows; ++r) {
      for (int c = 0; c < room.columns; ++c) desks.emplace_back(r, c);
    }
    std::vector<rules::Spacing> groups;
    for (const Part& part : room.parts) {
      std::vector<char> open;
      for (const auto& [r, c] : desks) open.push_back(part.colour < 0 || (r + c) % 2 == part.colour);
      groups.push_back({part.size, part.reach, open, part.family});
    }
    rules::Positions whole(desks, groups, room.work), sliced(desks, groups, room.work);
    ASSERT_TRUE(whole.Advance(std::numeric_limits<long>::max())) << room.what;
    // About a hundred pauses at least, at every step where the room is small.
    const long step = std::max(1L, whole.Cost() / 100);
    int calls = 1;
    while (!sliced.Advance(step)) ++calls;
    EXPECT_GE(calls, 50) << room.what;
    ASSERT_EQ(sliced.Counted(), whole.Counted()) << room.what;
    EXPECT_EQ(sliced.Spent(), whole.Spent()) << room.what;
    if (!whole.Counted()) continue;
    ASSERT_GT(whole.Count(), 0) << room.what;
    EXPECT_EQ(sliced.Count(), whole.Count()) << room.what;
    std::mt19937_64 a(7), b(7);
    for (int k = 0; k < 20; ++k) {
      std::vector<std::vector<int>> x, y;
      whole.Draw(a, &x);
      sliced.Draw(b, &y);
      ASSERT_EQ(x, y) << room.what;
    }
  }

  // The whole counted draw over its ways (colourings, who sits off the pattern, who goes
  // without a desk), counted with a step at a time against all at once: the same draws.
  std::vector<std::string> forty;
  for (int k = 0; k < 40; ++k) forty.push_back("s" + std::to_string(k));
  std::string twelves = "離す: s0";
  for (int k = 1; k < 24; ++k) twelves += (k == 12 ? "\n離す: s" : ", s") + std::to_string(k);
  struct File {
    std::string text;
    std::vector<std::string> roster;
    int rows, columns;
    std::string boys, girls;
  } files[] = {
      {"離す: A, B, C", kSix, 3, 3, "", ""},
      {"男女: 市松\n離す: A, B\n前1: F", {"A", "B", "C", "D", "E", "F", "G"}, 2, 4, "ABCDE", "FG"},
      {"男女: 市松\n前1: A", {"A", "B", "C", "D", "E", "F", "G", "H"}, 2, 3, "ABC", "DE"},
      {twelves, forty, 6, 7, "", ""},
  };
  for (const File& f : files) {
    std::map<std::string, loadnames::Sex> sexes;
    for (const std::string& name : f.roster) {
      sexes[name] = f.boys.find(name) != std::string::npos    ? loadnames::Sex::Male
                    : f.girls.find(name) != std::string::npos ? loadnames::Sex::Female
                                                              : loadnames::Sex::Unknown;
    }
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(f.text, &list, &problem)) << f.text;
    rules::Model model;
    ASSERT_TRUE(rules::Check(list, f.roster, Free(f.rows, f.columns), nullptr, &model, &problem,
                             f.boys.empty() ? std::map<std::string, loadnames::Sex>{} : sexes))
        << problem.text;
    rules::Grouped whole(model), sliced(model);
    ASSERT_TRUE(whole.Build(std::numeric_limits<long>::max())) << f.text;
    int calls = 1;
    while (!sliced.Build(f.rows * f.columns > 20 ? 2'000 : 1)) ++calls;
    EXPECT_GE(calls, 10) << f.text;
    ASSERT_TRUE(whole.Usable()) << f.text;
    ASSERT_TRUE(sliced.Usable()) << f.text;
    std::mt19937_64 a(11), b(11);
    for (int k = 0; k < 50; ++k) {
      rules::Arrangement x, y;
      const bool kept = whole.Try(a, &x);
      ASSERT_EQ(sliced.Try(b, &y), kept) << f.text;
      ASSERT_EQ(x, y) << f.text;
    }
  }
}

TEST(RulesDraw, TheSearchesAndTheChainDrawTheSameInSlicesOfAnyLength) {
  // Without exact tries (whose number depends on the clock) a draw is the same for a seed
  // whatever the slices: the searches' turns and the chain's moves are made in parts, never cut
  // short or made twice.
  std::map<std::string, loadnames::Sex> sexes;
  for (const std::string& name : kSix) sexes[name] = name < "D" ? loadnames::Sex::Male : loadnames::Sex::Female;
  std::vector<std::string> sixteen;
  for (int k = 0; k < 16; ++k) sixteen.push_back("s" + std::to_string(k));
  rules::Chart previous(4, std::vector<std::string>(4));
  for (int k = 0; k < 16; ++k) previous[k / 4][k % 4] = sixteen[k];
  struct File {
    std::string text;
    std::vector<std::string> roster;
    Grid grid;
    bool sexed;
    rules::How how;
  } files[] = {
      {"前回の隣と離す\n前回と別の席\n前1: s5", sixteen, Free(4, 4), false, rules::How::Chain},
      // Two sit off the pattern where the head counts say none: the searches prove it first.
      {"男女: 市松\n列1: A, B", kSix, Free(2, 3), true, rules::How::Chain},
      {"離す: A, B\n離す: B, C\n離す: A, C", {"A", "B", "C"}, Free(1, 3), false, rules::How::None},
  };
  for (const File& f : files) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(f.text, &list, &problem)) << f.text;
    rules::Model model;
    ASSERT_TRUE(rules::Check(list, f.roster, f.grid, &previous, &model, &problem,
                             f.sexed ? sexes : std::map<std::string, loadnames::Sex>{}))
        << problem.text;
    rules::Arrangement drawn[2];
    int off[2] = {0, 0}, slices[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      std::mt19937_64 source(2302);
      rules::Drawing drawing(model, source, {0, 30});
      rules::How how;
      while ((how = drawing.Step(k == 0 ? 10.0 : 1e-6)) == rules::How::Working) ++slices[k];
      ASSERT_EQ(how, f.how) << f.text;
      drawn[k] = drawing.Result();
      off[k] = drawing.Off();
    }
    EXPECT_GT(slices[1], 5) << f.text;
    EXPECT_EQ(drawn[0], drawn[1]) << f.text;
    EXPECT_EQ(off[0], off[1]) << f.text;
  }
}

TEST(RulesDraw, TheFewestOffThePatternAreCountedWithEveryRule) {
  // 2 x 3 desks, three boys (A, B, C) and three girls: the head counts let everyone sit on the
  // pattern; the desk sets below do not.
  std::map<std::string, loadnames::Sex> sexes;
  for (const std::string& name : kSix) sexes[name] = name < "D" ? loadnames::Sex::Male : loadnames::Sex::Female;
  struct Case {
    std::string text;
    int counted, off;
  } cases[] = {
      {"男女: 市松", 0, 0},
      {"男女: 市松\n列1: A, B", 0, 2},
      {"男女: 市松\n列1-2: A, B, C, D", 0, 2},
      {"男女: 横\n行1: A, B, C", 0, 2},
  };
  std::mt19937_64 source(std::random_device{}());
  for (const Case& c : cases) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    ASSERT_TRUE(rules::Parse(c.text, &list, &problem)) << c.text;
    rules::Model model;
    ASSERT_TRUE(rules::Check(list, kSix, Free(2, 3), nullptr, &model, &problem, sexes)) << problem.text;
    EXPECT_EQ(model.offPattern, c.counted) << c.text;
    rules::Drawing drawing(model, source, {0.05, 10});
    rules::How how;
    while ((how = drawing.Step(1.0)) == rules::How::Working) {
    }
    ASSERT_TRUE(how == rules::How::Rejection || how == rules::How::Chain) << c.text;
    EXPECT_EQ(drawing.Off(), c.off) << c.text;
    rules::Model fewest = model;
    fewest.offPattern = c.off;
    EXPECT_TRUE(rules::Keeps(fewest, drawing.Result())) << c.text;
    // The search alone: a seating with that few off the pattern, and none with one fewer.
    rules::Proof proof(fewest, source);
    ASSERT_EQ(proof.Run(100000), rules::Proof::Found) << c.text;
    EXPECT_TRUE(rules::Keeps(fewest, proof.Seating())) << c.text;
    if (c.off > 0) {
      rules::Model fewer = model;
      fewer.offPattern = c.off - 1;
      EXPECT_EQ(rules::Proof(fewer, source).Run(100000), rules::Proof::Exhausted) << c.text;
    }
  }
}

TEST(RulesDraw, TheSearchedAnswerIsWalkedUntilEveryValidArrangementIsAsLikely) {
  const std::vector<std::string> roster = {"A", "B", "C", "D", "E", "F"};
  const rules::Model model = MustCheck("前1: F\n離す: A, B", roster, Free(2, 3));
  std::mt19937_64 source(std::random_device{}());
  std::map<rules::Arrangement, long> count;
  const long draws = 96 * 30;  // the 96 valid arrangements of the test above, 30 each
  for (long k = 0; k < draws; ++k) {
    rules::Arrangement a;
    ASSERT_EQ(rules::Draw(model, source, &a, {0, 10}), rules::How::Chain);
    ASSERT_TRUE(rules::Keeps(model, a));
    ++count[a];
  }
  ASSERT_EQ(count.size(), 96u);
  double chi = 0;
  for (const auto& [a, n] : count) chi += std::pow(n - 30.0, 2) / 30.0;
  EXPECT_LT(chi, 95 + 6 * std::sqrt(2 * 95.0));
}

TEST(RulesDraw, TheChainCrossesWhatSwapsAloneCannotAndMatchesFullEnumeration) {
  // Only old neighbours kept apart, four students on a 3 x 3 room who sat A B C / D last time:
  // two-student swaps split its 128 seatings into 16 groups they cannot leave. A row of seven
  // with three groups kept apart. Chains all started from one seating must end on every valid
  // seating as often as on any other; with hot replicas beside the chain too, which trade
  // seatings that break rules among themselves and give the chain only those that keep them all
  // (on the room with empty desks, where a hot replica's trade may move a student to one).
  const std::vector<std::string> four = {"A", "B", "C", "D"};
  const rules::Chart previous = {{"A", "B", "C"}, {"D", "", ""}, {"", "", ""}};
  const rules::Chain::Ladder none, tempered{2, 2, 0.5, 1};
  struct Case {
    rules::Model model;
    long valid;
    const rules::Chain::Ladder* ladder;
  } cases[] = {
      {MustCheck("前回の隣と離す", four, Free(3, 3), &previous), 128, &none},
      {MustCheck("離す: A, B, C\n離す: C, D, E\n離す: E, F, G", {"A", "B", "C", "D", "E", "F", "G"}, Free(1, 7)), 112, &none},
      {MustCheck("前回の隣と離す", four, Free(3, 3), &previous), 128, &tempered},
  };
  std::mt19937_64 source(23);
  for (Case& c : cases) {
    const int students = c.model.students, desks = static_cast<int>(c.model.desks.size());
    std::vector<std::vector<int>> all;
    std::vector<int> seat(students, -1);
    std::vector<bool> used(desks, false);
    Enumerate(students, desks, seat, 0, used, 0, &all);
    std::map<rules::Arrangement, long> count;
    for (const auto& a : all) {
      if (rules::Keeps(c.model, a)) count[a] = 0;
    }
    const long valid = static_cast<long>(count.size());
    ASSERT_EQ(valid, c.valid);
    // Every chain from one and the same first seating, so that only the chain's own moves can
    // spread the draws over all the seatings.
    rules::Arrangement first;
    rules::Search search(c.model, source);
    while (!search.Run(1000, &first)) {
    }
    rules::Exact exact(c.model);
    const long perArrangement = 10;
    for (long k = 0; k < valid * perArrangement; ++k) {
      rules::Chain chain(c.model, source, exact, first, c.ladder);
      rules::Arrangement a;
      while (!chain.Run(100000, &a)) {
      }
      auto it = count.find(a);
      ASSERT_NE(it, count.end());
      ++it->second;
    }
    ExpectEvenlyDrawn(count, perArrangement, std::to_string(c.ladder->hot) + " hot replicas");
  }
}

TEST(RulesDraw, TheHotReplicasCountBrokenRulesByMasksAsByTheTieLists) {
  // With 64 students or fewer the hot replicas count the rules a seating breaks from bitmasks of
  // who sits close to each place, kept up to date as students trade places. A slip there changes
  // which trades they take: the same seed with the masks and without must walk the very same
  // way, on rooms with every kind of rule between students, empty desks and a student without one.
  const std::vector<std::string> four = {"A", "B", "C", "D"};
  const rules::Chart previous = {{"A", "B", "C"}, {"D", "", ""}, {"", "", ""}};
  const rules::Model models[] = {
      MustCheck("前回の隣と離す", four, Free(3, 3), &previous),
      MustCheck("離す: A, B\n隣: C, D\n近く: D, E", {"A", "B", "C", "D", "E", "F", "G", "H", "I"}, Free(2, 4)),
      MustCheck("離す2: A, B\n離す3: C, D\n隣: A, C\n近く: B, E\n離す: E, F", {"A", "B", "C", "D", "E", "F", "G"},
                Free(3, 5)),
      [] {  // with boys and girls, which the hot replicas count on their own way
        std::map<std::string, loadnames::Sex> sexes;
        for (const std::string& name : kSix) sexes[name] = name < "D" ? loadnames::Sex::Male : loadnames::Sex::Female;
        std::vector<rules::Rule> list;
        rules::Problem problem;
        rules::Model model;
        EXPECT_TRUE(rules::Parse("男女: 市松\n離す: A, B\n近く: C, D", &list, &problem));
        EXPECT_TRUE(rules::Check(list, kSix, Free(2, 4), nullptr, &model, &problem, sexes)) << problem.text;
        return model;
      }(),
  };
  const rules::Chain::Ladder masked{3, 3, 0.5, 4}, plain{3, 3, 0.5, 4, true};
  for (const rules::Model& model : models) {
    rules::Arrangement first;
    std::mt19937_64 searching(7);
    rules::Search search(model, searching);
    while (!search.Run(1000, &first)) {
    }
    std::mt19937_64 one(5), other(5);
    rules::Exact exactOne(model), exactOther(model);
    rules::Chain fast(model, one, exactOne, first, &masked), slow(model, other, exactOther, first, &plain);
    rules::Arrangement a, b;
    bool done = false;
    for (long k = 0; !done; ++k) {
      done = fast.Run(1, &a);
      ASSERT_EQ(slow.Run(1, &b), done);
      ASSERT_EQ(a, b) << "move " << k;
    }
    EXPECT_EQ(one(), other());
  }
}

TEST(RulesDraw, ChainsFromTwoDifferentStartsEndAlikeOnAClassOfForty) {
  // Where the chain began must not show in where it ends: chains from one first seating and
  // chains from another, compared over the rows some students end in (two-sample chi-square).
  // Boys and girls like a checkerboard, five groups kept apart, a fixed desk, front rows and both
  // rules about last time.
  std::vector<std::string> roster;
  std::map<std::string, loadnames::Sex> sexes;
  rules::Chart previous(6, std::vector<std::string>(7));
  for (int k = 0; k < 40; ++k) {
    roster.push_back("s" + std::to_string(k));
    previous[k / 7][k % 7] = roster.back();
    sexes[roster.back()] = k % 2 ? loadnames::Sex::Female : loadnames::Sex::Male;
  }
  const std::string text =
      "男女: 市松\n離す: s0, s1, s2\n離す: s3, s4, s5\n離す: s6, s7, s8\n離す: s9, s10, s11\n"
      "離す: s12, s13, s14, s15\n固定: s6 = 1 x 1\n前2: s1, s20, s33\n前回と別の席\n前回の隣と離す";
  std::vector<rules::Rule> list;
  rules::Problem problem;
  rules::Model model;
  ASSERT_TRUE(rules::Parse(text, &list, &problem));
  ASSERT_TRUE(rules::Check(list, roster, Free(6, 7), &previous, &model, &problem, sexes)) << problem.text;
  rules::Exact exact(model);
  const int chains = 60;
  const int watched[] = {0, 5, 11, 12, 30, 39};
  std::vector<std::vector<std::array<int, 6>>> rows(2, std::vector<std::array<int, 6>>(std::size(watched)));
  for (int start = 0; start < 2; ++start) {
    std::mt19937_64 source(100 + start);
    rules::Search search(model, source);
    rules::Arrangement first;
    while (!search.Run(1000, &first)) {
    }
    for (int k = 0; k < chains; ++k) {
      rules::Chain chain(model, source, exact, first);
      rules::Arrangement end;
      while (!chain.Run(100000, &end)) {
      }
      ASSERT_TRUE(rules::Keeps(model, end));
      for (size_t w = 0; w < std::size(watched); ++w) ++rows[start][w][model.desks[end[watched[w]]].first];
    }
  }
  double chi = 0;
  int df = 0;
  for (size_t w = 0; w < std::size(watched); ++w) {
    for (int r = 0; r < 6; ++r) {
      const int a = rows[0][w][r], b = rows[1][w][r];
      if (a + b == 0) continue;
      chi += std::pow(a - b, 2.0) / (a + b);  // equal sample sizes
      ++df;
    }
    --df;
  }
  EXPECT_LT(chi, df + 6 * std::sqrt(2.0 * df));
}

TEST(RulesDraw, TheSearchKeepsEveryRuleWhenRejectionGivesUpAndKnowsWhenNothingFits) {
  // Everyone's eight old neighbours are to be avoided: rejection practically never finds that.
  std::vector<std::string> roster;
  rules::Chart previous(4, std::vector<std::string>(4));
  for (int k = 0; k < 16; ++k) {
    roster.push_back("s" + std::to_string(k));
    previous[k / 4][k % 4] = roster.back();
  }
  std::mt19937_64 source(std::random_device{}());
  const rules::Model model = MustCheck("前回の隣と離す\n前回と別の席\n前1: s5", roster, Free(4, 4), &previous);
  rules::Arrangement a;
  ASSERT_EQ(rules::Draw(model, source, &a, {0, 10}), rules::How::Chain);
  EXPECT_TRUE(rules::Keeps(model, a));
  for (int s = 0; s < 16; ++s) {
    const seats::Seat now = model.desks[a[s]];
    EXPECT_NE(now, (seats::Seat{s / 4, s % 4}));
    for (int t = 0; t < 16; ++t) {
      if (t != s && rules::Neighbours({s / 4, s % 4}, {t / 4, t % 4})) {
        EXPECT_FALSE(rules::Neighbours(now, model.desks[a[t]])) << s << " " << t;
      }
    }
  }

  // Three students kept apart in a row of three desks: there is no way, and counting shows it
  // before any draw.
  std::vector<rules::Rule> list;
  rules::Problem problem;
  rules::Model none;
  ASSERT_TRUE(rules::Parse("離す: A, B, C", &list, &problem));
  EXPECT_FALSE(rules::Check(list, {"A", "B", "C"}, Free(1, 3), nullptr, &none, &problem));
  EXPECT_EQ(problem.text, "この教室で離して座れるのは2人までです（3人）");
  // Kept apart in pairs only, the search shows it by trying everything.
  none = MustCheck("離す: A, B\n離す: B, C\n離す: A, C", {"A", "B", "C"}, Free(1, 3));
  EXPECT_EQ(rules::Draw(none, source, &a, {0, 10}), rules::How::None);
}

TEST(RulesDraw, NothingIsDeclaredImpossibleThatExists) {
  // Small classes with random pairs kept apart, some possible, some not: the draw finds an
  // arrangement exactly when trying every arrangement finds one.
  std::mt19937_64 source(std::random_device{}());
  const std::vector<std::string> letters = {"A", "B", "C", "D", "E", "F", "G"};
  int none = 0, found = 0;
  for (int round = 0; round < 120; ++round) {
    const int students = 5 + round % 3;
    std::vector<std::string> roster(letters.begin(), letters.begin() + students);
    std::string text = "前1: A\n";
    const int pairs = 3 + static_cast<int>(source() % 6);
    for (int k = 0; k < pairs; ++k) {
      // G, when there, is named by no rule: seven named students cannot all have one of six desks.
      const int named = std::min(students, 6);
      const int a = static_cast<int>(source() % named), b = static_cast<int>(source() % named);
      if (a != b) text += "離す: " + roster[a] + ", " + roster[b] + "\n";
    }
    const rules::Model model = MustCheck(text, roster, Free(2, 3));
    std::vector<std::vector<int>> all;
    std::vector<int> seat(students, -1);
    std::vector<bool> used(6, false);
    Enumerate(students, 6, seat, 0, used, 0, &all);
    const bool exists = std::any_of(all.begin(), all.end(), [&](const auto& a) { return rules::Keeps(model, a); });
    rules::Arrangement a;
    const rules::How how = rules::Draw(model, source, &a, {0.0, 10});
    EXPECT_EQ(how != rules::How::None, exists) << text;
    if (how != rules::How::None) {
      EXPECT_TRUE(rules::Keeps(model, a)) << text;
    }
    (exists ? found : none) += 1;
  }
  EXPECT_GT(none, 0);
  EXPECT_GT(found, 0);
}

TEST(RulesDraw, TheDrawOrderGivesTheArrangementWithEmptyDesksLastAndUnseatedStudentsLast) {
  std::mt19937_64 source(7);
  const rules::Model model = MustCheck("前1: C", {"A", "B", "C"}, Free(2, 2));
  rules::Arrangement a;
  ASSERT_EQ(rules::Draw(model, source, &a), rules::How::Rejection);
  std::vector<std::string> member = {"A", "B", "C"};
  std::vector<seats::Seat> gap;
  rules::Present(model, a, source, &member, &gap);
  ASSERT_EQ(gap.size(), 4u);
  ASSERT_EQ(member.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const int s = member[k][0] - 'A';
    EXPECT_EQ(gap[k], model.desks[a[s]]);
  }
  EXPECT_EQ(gap[3], model.desks[std::find(model.desks.begin(), model.desks.end(), gap[3]) - model.desks.begin()]);

  // Five students, four desks: the one without a desk is drawn last and never seated.
  const rules::Model over = MustCheck("前1: E", {"A", "B", "C", "D", "E"}, Free(2, 2));
  ASSERT_EQ(rules::Draw(over, source, &a), rules::How::Rejection);
  member = {"A", "B", "C", "D", "E"};
  rules::Present(over, a, source, &member, &gap);
  ASSERT_EQ(gap.size(), 4u);
  const int last = member[4][0] - 'A';
  EXPECT_EQ(a[last], -1);
  EXPECT_NE(member[4], "E");
}

// ---- The previous chart ----

class PreviousChart : public testsupport::ScratchFolder {};

TEST_F(PreviousChart, TheHighestNumberedChartHoldingHalfTheRosterCounts) {
  std::filesystem::create_directory("output");
  auto chart = [](const std::string& file, const std::string& text) {
    std::ofstream("output/" + file, std::ios::binary) << "\xEF\xBB\xBF" << text;
  };
  const std::vector<std::string> roster = {"A", "B", "C", "D"};
  rules::Chart got;
  std::string path;
  EXPECT_FALSE(rules::FindPreviousChart("output", roster, &got, &path));
  chart("1_output.csv", ",A,B\n,C,D\n");
  chart("2_output.csv", ",B,A\n, ,Ｎｉｌ\n");    // half the roster: counts
  chart("10_output.csv", ",A,X\n,Y,Z\n");        // another class: a quarter
  chart("11_output.csv.bak", ",A,B\n,C,D\n");  // not a chart
  chart("x_output.csv", ",A,B\n,C,D\n");
  ASSERT_TRUE(rules::FindPreviousChart("output", roster, &got, &path));
  EXPECT_EQ(path, "output/2_output.csv");
  EXPECT_EQ(got, (rules::Chart{{"B", "A"}, {"", ""}}));
}

TEST(RulesCheck, NamesMatchWhateverTheirBlanksAndWidth) {
  const std::vector<std::string> roster = {"山田　太郎", "Ａｌｉｃｅ Ｂ", "ｶﾞｯｺｳ ﾊﾟﾝ", "鈴木"};
  const rules::Model model = MustCheck("前1: 山田太郎, Alice B, ガッコウパン", roster, Free(2, 4));
  EXPECT_EQ(model.mustSeat, (std::vector<bool>{true, true, true, false}));
}

TEST(RulesCheck, FixedStudentsKeepTheirDeskWhateverLastTimeSays) {
  // Last time A sat at 1 x 1 and B beside her at 2 x 1; both are fixed there again.
  const rules::Chart previous = {{"A", "B", "C"}, {"D", "E", "F"}};
  const rules::Model model =
      MustCheck("固定: A = 1 x 1, B = 2 x 1\n前回と別の席\n前回の隣と離す", kSix, Free(3, 4), &previous);
  EXPECT_TRUE(model.avoid[0].empty());
  EXPECT_TRUE(model.avoid[1].empty());
  EXPECT_EQ(model.avoid[2], std::vector<int>{2});
  EXPECT_EQ(std::count(model.apart.begin(), model.apart.end(), std::pair<int, int>{0, 1}), 0);
  EXPECT_EQ(model.notes.size(), 3u);
  std::mt19937_64 source(3);
  rules::Arrangement a;
  EXPECT_NE(rules::Draw(model, source, &a), rules::How::None);
}

TEST(RulesCheck, OldDesksAndOldNeighboursComeFromThePreviousChart) {
  // Last time: A B C in the front row, D below A; E was not in the class.
  const rules::Chart previous = {{"A", "B", "C"}, {"D", "", "Ｘ"}};
  const rules::Model model =
      MustCheck("前回と別の席\n前回の隣と離す", {"A", "B", "C", "D", "E"}, Free(2, 3), &previous);
  EXPECT_EQ(model.avoid[0], std::vector<int>{0});
  EXPECT_EQ(model.avoid[3], std::vector<int>{3});
  EXPECT_TRUE(model.avoid[4].empty());
  // A-B, A-D, B-C, B-D (diagonal); A and C were two desks apart.
  EXPECT_EQ(model.apart, (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {1, 2}, {1, 3}}));
}

// ---- The rules file beside its roster ----

class RulesBeside : public testsupport::ScratchFolder {};

TEST_F(RulesBeside, ARulesFileSavedAsShiftJisIsReadLikeUtf8) {
  std::filesystem::create_directory("data");
  const std::vector<std::string> roster = {"山田太郎", "佐藤花子", "鈴木", "田中"};
  struct Case {
    const char* what;
    std::string bytes;
    std::string banner;  // empty: the rules are kept
  } cases[] = {
      {"UTF-8", "前1: 山田太郎\r\n固定：佐藤花子＝2 x 1\r\n", ""},
      {"Shift_JIS",
       "\x91O1: \x8ER\x93" "c\x91\xBE\x98Y\r\n\x8C\xC5\x92\xE8\x81\x46\x8D\xB2\x93\xA1\x89\xD4\x8Eq\x81\x81" "2 x 1\r\n",
       ""},
      {"Shift_JIS with a problem", "# \x90\xE0\x96\xBE\r\n\x97\xA3\x82\xB7: \x8ER\x93" "c, \x97\xE9\x96\xD8\r\n",
       "ルール 2行目: 「山田」は名簿にいません"},
  };
  const Grid grid = Free(2, 2);
  for (const Case& c : cases) {
    std::ofstream("data/a.rules", std::ios::binary) << c.bytes;
    std::vector<std::string> member = roster;
    std::vector<seats::Seat> gap = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    std::string banner;
    testing::internal::CaptureStderr();
    const bool kept = rules::Apply("a.txt", &member, grid, &gap, &banner);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(kept, c.banner.empty()) << c.what;
    EXPECT_EQ(banner, c.banner) << c.what;
    if (!kept) continue;
    for (size_t k = 0; k < member.size(); ++k) {
      if (member[k] == "山田太郎") {
        EXPECT_EQ(gap[k].first, 0) << c.what;
      } else if (member[k] == "佐藤花子") {
        EXPECT_EQ(gap[k], (seats::Seat{0, 1})) << c.what;
      }
    }
  }
}

}  // namespace

namespace {

TEST_F(RulesBeside, AHardFileIsDrawnASliceAtATimeAndAnImpossibleOneIsToldSo) {
  std::filesystem::create_directory("data");
  std::ofstream("data/a.rules", std::ios::binary) << "離す: A, B\n離す: B, C\n離す: A, C\n";
  const Grid row = Free(1, 3);
  std::vector<std::string> member = {"A", "B", "C"};
  std::vector<seats::Seat> gap = {{0, 0}, {0, 1}, {0, 2}};
  std::string banner;
  testing::internal::CaptureStderr();
  rules::Applying applying("a.txt", member, row);
  int slices = 0;
  rules::Applying::Outcome outcome;
  while ((outcome = applying.Step(0.002, &member, &gap, &banner)) == rules::Applying::Working) ++slices;
  testing::internal::GetCapturedStderr();
  EXPECT_GT(slices, 10);
  EXPECT_EQ(outcome, rules::Applying::Refused);
  // Lines 1 and 2 alone already leave B at an end of the row, next to A or C.
  EXPECT_EQ(banner, "ルール 1行目と2行目: すべてのルールを守る並べ方はありません");
  EXPECT_EQ(member, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(RulesBeside, TheFullestApartGroupIsDrawnExactlyWithoutAWordOfTheChain) {
  // Twelve kept apart is all a 6 x 7 room holds: rejection never meets it, the counted desk sets
  // always do, so standard error has nothing to say about a nearly uniform draw.
  std::filesystem::create_directory("data");
  std::vector<std::string> member;
  std::string group;
  for (int k = 0; k < 40; ++k) member.push_back("s" + std::to_string(k));
  for (int k = 0; k < 12; ++k) group += (k ? ", s" : "s") + std::to_string(k);
  std::ofstream("data/a.rules", std::ios::binary) << "離す: " << group << "\n";
  const Grid grid = Free(6, 7);
  std::vector<seats::Seat> gap;
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 7; ++c) gap.emplace_back(r, c);
  }
  std::string banner;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(rules::Apply("a.txt", &member, grid, &gap, &banner)) << banner;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<seats::Seat> at;
  for (size_t k = 0; k < member.size(); ++k) {
    if (member[k].size() == 2 || (member[k].size() == 3 && member[k] < "s12")) at.push_back(gap[k]);
  }
  ASSERT_EQ(at.size(), 12u);
  for (size_t x = 0; x < at.size(); ++x) {
    for (size_t y = x + 1; y < at.size(); ++y) EXPECT_FALSE(rules::Neighbours(at[x], at[y]));
  }
}

TEST_F(RulesBeside, AnImpossibleFileNamesTheLineOrThePairOfLinesThatCannotBeKept) {
  std::filesystem::create_directory("data");
  std::filesystem::create_directory("output");
  struct Case {
    const char* what;
    std::string rules;
    Grid grid;
    std::string previous;  // last time's chart, "" for none
    std::string banner, said;
  } cases[] = {
      {"one line", "前: C\n隣: A, B", Free(3, 1), "", "ルール 2行目: すべてのルールを守る並べ方はありません",
       "data/a.rules 2行目「隣: A, B」: "},
      {"two lines", "前: C\n隣: A, B\n列1: A, B", Free(2, 3), "",
       "ルール 2行目と3行目: すべてのルールを守る並べ方はありません", "data/a.rules 2行目「隣: A, B」と3行目「列1: A, B」: "},
      {"no line or pair alone", "固定: A = 1 x 1\n固定: B = 3 x 1\n近く: A, B\n# 1 x 1 and 3 x 1 are two desks apart",
       Free(2, 3), "", "ルール: すべてのルールを守る並べ方はありません", "data/a.rules: "},
      // Last time everyone sat next to A; fixed in the middle, A leaves nobody else a desk.
      {"fixed and last time's neighbours", "固定: A = 2 x 2\n前回の隣と離す", Free(3, 4), ",B,A,C\n,D,E,F\n",
       "ルール 1行目と2行目: すべてのルールを守る並べ方はありません",
       "data/a.rules 1行目「固定: A = 2 x 2」と2行目「前回の隣と離す」: "},
  };
  for (const Case& c : cases) {
    std::ofstream("data/a.rules", std::ios::binary) << c.rules;
    std::filesystem::remove("output/1_output.csv");
    if (!c.previous.empty()) std::ofstream("output/1_output.csv", std::ios::binary) << c.previous;
    std::vector<std::string> member = kSix;
    std::vector<seats::Seat> gap;
    std::string banner;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rules::Apply("a.txt", &member, c.grid, &gap, &banner)) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(banner, c.banner) << c.what;
    EXPECT_NE(said.find(c.said + "すべてのルールを守る並べ方はありません"), std::string::npos) << c.what << ": " << said;
  }
}

TEST(RulesDraw, TheSearchCountsGroupsKeptApartAndFindsTheTightestSeatings) {
  // Forty students on 6 x 7 desks, where twelve kept apart are the most that fit.
  std::vector<std::string> roster;
  for (int k = 0; k < 40; ++k) roster.push_back("s" + std::to_string(k));
  auto group = [](int first, int count) {
    std::string s;
    for (int k = first; k < first + count; ++k) s += (s.empty() ? "s" : ", s") + std::to_string(k);
    return s;
  };
  std::mt19937_64 source(std::random_device{}());
  // Thirteen kept apart, pair by pair, over three lines none of which is too many on its own:
  // the count of 2 x 2 blocks proves it before a single student is placed.
  const rules::Model thirteen = MustCheck("離す: " + group(0, 9) + "\n離す: " + group(4, 9) +
                                              "\n離す: s0, s1, s2, s3, s9, s10, s11, s12",
                                          roster, Free(6, 7));
  EXPECT_EQ(rules::Proof(thirteen, source).Run(10), rules::Proof::Exhausted);
  // Twelve kept apart, two such groups, and fourteen groups of eight drawn at random from the
  // class: found without a long search, and kept.
  std::mt19937 pick(11);
  std::string overlapping;
  for (int g = 0; g < 14; ++g) {
    std::vector<std::string> names = roster;
    std::shuffle(names.begin(), names.end(), pick);
    overlapping += "離す: " + names[0];
    for (int k = 1; k < 8; ++k) overlapping += ", " + names[k];
    overlapping += "\n";
  }
  for (const std::string& text :
       {"離す: " + group(0, 12), "離す: " + group(0, 12) + "\n離す: " + group(12, 12), overlapping}) {
    const rules::Model model = MustCheck(text, roster, Free(6, 7));
    rules::Proof proof(model, source);
    ASSERT_EQ(proof.Run(1000000), rules::Proof::Found) << text;
    EXPECT_TRUE(rules::Keeps(model, proof.Seating())) << text;
  }
}

}  // namespace
