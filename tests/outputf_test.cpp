#include "outputf/outputf.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using Grid = std::vector<std::vector<int64_t>>;
constexpr int64_t pl = -1, nn = -2;
const std::string kBom = "\xEF\xBB\xBF";

class ChartSave : public testsupport::ScratchFolder {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The roster lookup the draw room passes: a name, or the label of a desk past the roster's end.
auto Roster(std::vector<std::string> names) {
  return [names](int64_t i) { return i < static_cast<int64_t>(names.size()) ? names[i] : std::string("Ｎｉｌ"); };
}

TEST_F(ChartSave, WritesTheChartByteForByte) {
  ASSERT_EQ(mkdir("output", 0777), 0);
  const Grid grid = {{0, nn, 1}, {2, 3, 4}, {pl, 5, 6}, {7, 8, 9}};
  const auto names = Roster({"A", "B", "C", "D", "100%", "", "a,b", "say \"hi\"", "x\ny", "r\rs"});
  std::string path, error;
  ASSERT_TRUE(outputf::MakeOutputCsv(grid, names, &path, &error)) << error;
  EXPECT_EQ(path, "output/1_output.csv");
  EXPECT_EQ(Read(path), kBom +
                            ",A, ,B\n"
                            ",C,D,100%\n"
                            ", ,,\"a,b\"\n"
                            ",\"say \"\"hi\"\"\",\"x\ny\",\"r\rs\"\n");

  // Readable and writable by everyone as far as the umask lets it.
  mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  // The same chart again goes to the next number with the same bytes; no temporary files stay.
  std::string second;
  ASSERT_TRUE(outputf::MakeOutputCsv(grid, names, &second, &error));
  EXPECT_EQ(second, "output/2_output.csv");
  EXPECT_EQ(Read(second), Read(path));
  EXPECT_EQ(Entries("output"), (std::vector<std::string>{"1_output.csv", "2_output.csv"}));

  const Grid one = {{0}};
  ASSERT_TRUE(outputf::MakeOutputCsv(one, Roster({"A"}), &path, &error));
  EXPECT_EQ(Read(path), kBom + ",A\n");
}

TEST_F(ChartSave, NumbersAfterTheLargestChartAndIgnoresLookalikes) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    const char* next;
  } cases[] = {
      {{}, {}, "output/1_output.csv"},
      {{"notes.txt"}, {}, "output/1_output.csv"},
      {{"1_output.csv", "2_output.csv", "10_output.csv"}, {}, "output/11_output.csv"},
      {{"007_output.csv"}, {}, "output/8_output.csv"},
      {{"+5_output.csv"}, {}, "output/6_output.csv"},
      {{"-3_output.csv"}, {}, "output/1_output.csv"},
      {{}, {"9_output.csv"}, "output/10_output.csv"},
      {{"4_output.csv", "a_output.csv", "3_output.csv.bak", "_output.csv", "+-7_output.csv", " 8_output.csv",
        "123456789012345678901234567890_output.csv", "-123456789012345678901234567890_output.csv"},
       {},
       "output/5_output.csv"},
      {{"9223372036854775806_output.csv"}, {}, "output/9223372036854775807_output.csv"},
  };
  for (const Case& c : cases) {
    fs::remove_all("output");
    ASSERT_EQ(mkdir("output", 0777), 0);
    for (const auto& f : c.files) std::ofstream("output/" + f) << "x";
    for (const auto& d : c.folders) ASSERT_EQ(mkdir(("output/" + d).c_str(), 0777), 0);
    std::string path, error;
    EXPECT_TRUE(outputf::MakeOutputCsv({{pl}}, Roster({}), &path, &error)) << c.next << ": " << error;
    EXPECT_EQ(path, c.next);
    EXPECT_EQ(Read(c.next), kBom + ", \n");
  }
}

TEST_F(ChartSave, CreatesAMissingOutputFolder) {
  std::string path, error;
  ASSERT_TRUE(outputf::MakeOutputCsv({{0}}, Roster({"A"}), &path, &error)) << error;
  EXPECT_EQ(path, "output/1_output.csv");
  EXPECT_EQ(Read(path), kBom + ",A\n");
}

TEST_F(ChartSave, FailureIsReportedAndLeavesNoFile) {
  // "output" is a plain file: the folder can be neither made nor listed.
  std::ofstream("output") << "not a folder";
  std::string path = "untouched", error;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(outputf::MakeOutputCsv({{0}}, Roster({"A"}), &path, &error));
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(path, "untouched");
  EXPECT_NE(error.find("output"), std::string::npos) << error;
  // "YYYY/MM/DD HH:MM:SS text"
  ASSERT_GT(logged.size(), 20u);
  EXPECT_EQ(logged.substr(4, 1) + logged.substr(7, 1) + logged.substr(10, 1) + logged.substr(13, 1) +
                logged.substr(16, 1) + logged.substr(19, 1),
            "// :: ")
      << logged;
  EXPECT_NE(logged.find("output", 20), std::string::npos) << logged;
  EXPECT_EQ(Read("output"), "not a folder");

  // Once the way is clear the same chart saves as the first one.
  fs::remove("output");
  ASSERT_TRUE(outputf::MakeOutputCsv({{0}}, Roster({"A"}), &path, &error)) << error;
  EXPECT_EQ(path, "output/1_output.csv");
}

TEST_F(ChartSave, FailedWriteLeavesNoPartialChart) {
  ASSERT_EQ(mkdir("output", 0777), 0);
  std::ofstream("output/1_output.csv") << "keep";
  // A file size limit makes the write itself fail, which file permissions cannot do for root.
  // Standard error goes to a pipe meanwhile, which the limit does not touch.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 16;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const int savedStderr = dup(2);
  dup2(pipeEnds[1], 2);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  const Grid grid(20, std::vector<int64_t>(20, 0));
  std::string path, error;
  const bool saved = outputf::MakeOutputCsv(grid, Roster({"a long enough name"}), &path, &error);

  setrlimit(RLIMIT_FSIZE, &old);
  dup2(savedStderr, 2);
  close(pipeEnds[1]);
  char buffer[4096];
  const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
  const std::string logged(buffer, n > 0 ? static_cast<size_t>(n) : 0);

  EXPECT_FALSE(saved);
  EXPECT_NE(logged.find("output/2_output.csv"), std::string::npos) << logged;
  EXPECT_NE(error.find("output/2_output.csv"), std::string::npos) << error;
  EXPECT_EQ(Entries("output"), std::vector<std::string>{"1_output.csv"});
  EXPECT_EQ(Read("output/1_output.csv"), "keep");
}

// Another writer (a second copy of the program, a synced folder) takes names after the folder was
// listed and before the chart gets its name: the chart moves on and replaces nothing.
TEST_F(ChartSave, ANameTakenAfterListingIsNeverReplaced) {
  for (int takenInARow : {1, 3}) {
    fs::remove_all("output");
    ASSERT_EQ(mkdir("output", 0777), 0);
    std::ofstream("output/4_output.csv") << "old";
    int calls = 0;
    platform::SetBeforeNamingHook([&](const std::string& path) {
      if (calls++ < takenInARow) std::ofstream(path) << "theirs " << path;
    });
    std::string path, error;
    const bool saved = outputf::MakeOutputCsv({{0}}, Roster({"A"}), &path, &error);
    platform::SetBeforeNamingHook(nullptr);
    ASSERT_TRUE(saved) << error;
    const int ours = 5 + takenInARow;
    EXPECT_EQ(path, "output/" + std::to_string(ours) + "_output.csv");
    EXPECT_EQ(Read(path), kBom + ",A\n");
    std::vector<std::string> expected = {"4_output.csv"};
    for (int n = 5; n <= ours; ++n) {
      const std::string name = std::to_string(n) + "_output.csv";
      expected.push_back(name);
      if (n < ours) {
        EXPECT_EQ(Read("output/" + name), "theirs output/" + name);
      }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries("output"), expected);  // no temporary file stays behind
    EXPECT_EQ(Read("output/4_output.csv"), "old");
  }
}

TEST_F(ChartSave, NoNumberLeftIsAFailureNotAnOverflow) {
  ASSERT_EQ(mkdir("output", 0777), 0);
  std::ofstream("output/9223372036854775807_output.csv") << "x";
  std::string path, error;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(outputf::MakeOutputCsv({{0}}, Roster({"A"}), &path, &error));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Entries("output"), std::vector<std::string>{"9223372036854775807_output.csv"});
}

// The printable chart takes the CSV's number; should its name be taken, both move on to the next
// number together and no CSV is left without it.
TEST_F(ChartSave, ThePrintableChartSharesTheNumberAndBothOrNeitherAreSaved) {
  const auto kPrintable = [](std::string* pdf, std::string*) {
    *pdf = "%PDF-1.5 printable";
    return true;
  };
  ASSERT_EQ(mkdir("output", 0777), 0);
  std::ofstream("output/1_output.csv") << "x";
  std::ofstream("output/2_output.csv") << "x";
  const Grid grid = {{0, nn}};
  std::string csv, pdf, error;
  ASSERT_TRUE(outputf::SaveChart(grid, Roster({"A"}), kPrintable, &csv, &pdf, &error)) << error;
  EXPECT_EQ(csv, "output/3_output.csv");
  EXPECT_EQ(pdf, "output/3_output.pdf");
  EXPECT_EQ(Read(csv), kBom + ",A, \n");
  EXPECT_EQ(Read(pdf).rfind("%PDF-", 0), 0u);

  platform::SetBeforeNamingHook([](const std::string& path) {
    if (path == "output/4_output.pdf") std::ofstream(path) << "theirs";
  });
  const bool saved = outputf::SaveChart(grid, Roster({"A"}), kPrintable, &csv, &pdf, &error);
  platform::SetBeforeNamingHook(nullptr);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(csv, "output/5_output.csv");
  EXPECT_EQ(pdf, "output/5_output.pdf");
  EXPECT_EQ(Entries("output"), (std::vector<std::string>{"1_output.csv", "2_output.csv", "3_output.csv", "3_output.pdf",
                                                         "4_output.pdf", "5_output.csv", "5_output.pdf"}));
  EXPECT_EQ(Read("output/4_output.pdf"), "theirs");
}

// What the chart saving writes, the chart reading gives back: names with commas, quotes and line
// ends whole, a desk without a student or past the roster empty, a cell without a desk empty.
TEST_F(ChartSave, ReadsBackWhatItWrites) {
  const Grid grid = {{0, nn, 1}, {2, 3, pl}, {4, 5, 6}};
  std::string path, error;
  ASSERT_TRUE(outputf::MakeOutputCsv(grid, Roster({"A", "山田 太郎", "a,b", "say \"hi\"", "two\nlines", "cr\r\nlf"}),
                                     &path, &error))
      << error;
  const outputf::Chart want = {{"A", "", "山田 太郎"}, {"a,b", "say \"hi\"", ""}, {"two\nlines", "cr\r\nlf", ""}};
  EXPECT_EQ(outputf::ReadChart(Read(path)), want);
}

// Only "<n>_output.csv" names a chart, as the numbering and the rules' "last time" both count them.
TEST(ChartNumber, OnlyNumberedChartNamesCount) {
  const struct {
    const char* name;
    std::optional<int64_t> number;
  } cases[] = {
      {"1_output.csv", 1},          {"007_output.csv", 7},   {"+5_output.csv", 5},     {"-3_output.csv", -3},
      {"_output.csv", std::nullopt}, {"++5_output.csv", std::nullopt}, {"x_output.csv", std::nullopt},
      {"11_output.csv.bak", std::nullopt}, {"1_output.pdf", std::nullopt},
      {"99999999999999999999_output.csv", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(outputf::ChartNumber(c.name), c.number) << c.name;
}

}  // namespace
