// What a real classroom machine can do to the program: an output folder that cannot take the
// chart, rosters that change under it or hold odd bytes, signals in the middle of a save. Each
// runs through the real update and draw steps (or the real save code) and checks that nothing is
// lost or half-written and the teacher can go on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "loadnames/loadnames.h"
#include "display/display.h"
#include "effects/effects.h"
#include "mainlottery/mainlottery.h"
#include "platform/window/window.h"
#include "platform/gpu/gpu.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "show/show.h"
#include "fontctrl/fontctrl.h"
#include "support/save_loop.h"
#include "support/scratch.h"
#include "world/world.h"

namespace fs = std::filesystem;
using namespace world;
using mainlottery::Data;
using platform::KeyCtrl;
using platform::KeyEnter;
using platform::KeyLeft;
using platform::KeyUp;

namespace {

constexpr int kLimit = 3000;
const std::string kBom = "\xEF\xBB\xBF";

// Title to the draw room on a grid of one row of `desks` desks, roster row 0 chosen.
void ToDrawRoom(Data& d, int desks) {
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::reserve);
  Step(102);
  for (int i = 0; i < 4; ++i) Tap(KeyUp);
  for (int i = 0; i < 6 - desks; ++i) Tap(KeyLeft);
  for (int i = 6; i < desks; ++i) Tap(platform::KeyRight);
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
  Tap(KeyEnter);
  ASSERT_EQ(d.Room, mainlottery::quota);
  Step(102);
}

// Reveals everyone at once and waits for the finished chart.
void RevealAll() {
  Hold(KeyCtrl);
  Tap(KeyEnter);
  Release(KeyCtrl);
  StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
  ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));
  Step();  // the save and restart buttons are drawn, so they can be hit
}

// The chart as the grid on screen says it must be (the names hold no comma, quote, CR or LF).
std::string ExpectedCsv() {
  std::string s = kBom;
  for (const auto& row : *seats::ClassSeat) {
    for (int64_t code : row) s += code >= 0 ? "," + seats::TeamString(code) : ", ";
    s += "\n";
  }
  return s;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool SavedMessage() { return display::viewMessage.find("に保存しました。") != std::string::npos; }
bool FailedMessage() { return display::viewMessage.rfind("保存できませんでした", 0) == 0; }

// A small filesystem mounted over output/, unmounted when it goes.
class Mount {
 public:
  bool Make(const char* options, unsigned long flags) {
    mounted_ = ::mount("tmpfs", "output", "tmpfs", flags, options) == 0;
    if (mounted_) at_ = fs::absolute("output");
    return mounted_;
  }
  void Undo() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    mounted_ = false;
  }
  ~Mount() { Undo(); }

 private:
  bool mounted_ = false;
  fs::path at_;
};

// ---- output/ that cannot take the chart ----

struct OutputCase {
  const char* name;
  // Sets the fault up; false (with a reason) when this machine cannot make it.
  std::function<bool(Mount&, std::string*)> make;
  std::function<void(Mount&)> clear;
  bool savesAnyway;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputFaults : public testing::TestWithParam<OutputCase> {};

rlimit savedLimit{};
bool limited = false;

TEST_P(OutputFaults, NothingHalfWrittenAndTheSaveWorksOnceTheWayIsClear) {
  const OutputCase& c = GetParam();
  MakeClassroom({{"a.txt", "A\nB\n"}});
  Data& d = Boot();
  ToDrawRoom(d, 2);
  RevealAll();

  Mount mount;
  std::string why;
  if (!c.make(mount, &why)) GTEST_SKIP() << why;
  // Captured standard error goes to a file, which a file size limit would cut short.
  const bool capture = !limited;
  if (capture) testing::internal::CaptureStderr();
  Click(200, 453);
  const std::string logged = capture ? testing::internal::GetCapturedStderr() : "output";
  if (c.savesAnyway) {
    EXPECT_TRUE(SavedMessage()) << display::viewMessage;
    EXPECT_EQ(ReadFile("output/1_output.csv"), ExpectedCsv());
    return;
  }
  EXPECT_TRUE(FailedMessage()) << display::viewMessage;
  EXPECT_NE(logged.find("output"), std::string::npos) << logged;
  if (fs::is_directory("output")) {
    for (const std::string& name : Entries("output")) EXPECT_EQ(name, ".filler") << "left behind";
  }
  c.clear(mount);

  // A new click saves the same chart.
  Step();
  Click(200, 453);
  EXPECT_TRUE(SavedMessage()) << display::viewMessage;
  EXPECT_EQ(ReadFile("output/1_output.csv"), ExpectedCsv());
}

// Root passes permission checks, so a read-only or full folder needs a filesystem of its own.
bool ReadOnly(Mount& m, std::string* why) {
  if (geteuid() != 0) return chmod("output", 0555) == 0;
  if (m.Make("size=64k", MS_RDONLY)) return true;
  *why = "cannot mount a read-only filesystem here";
  return false;
}

// A full filesystem where one can be mounted; otherwise a file size limit makes the write fail
// the same way part of the way through.

bool Full(Mount& m, std::string* why) {
  if (m.Make("size=64k", 0)) {
    std::ofstream filler("output/.filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
    return true;
  }
  std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &savedLimit);
  rlimit small = savedLimit;
  small.rlim_cur = 4;
  limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
  if (!limited) *why = "neither a small filesystem nor a file size limit can be set here";
  return limited;
}

void ClearFull(Mount& m) {
  fs::remove("output/.filler");
  if (limited) setrlimit(RLIMIT_FSIZE, &savedLimit);
  limited = false;
  (void)m;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OutputFaults,
    testing::Values(
        OutputCase{"ReadOnly", ReadOnly,
                   [](Mount& m) {
                     m.Undo();
                     chmod("output", 0777);
                   },
                   false},
        OutputCase{"Full", Full, ClearFull, false},
        OutputCase{"Missing", [](Mount&, std::string*) { return fs::remove_all("output") > 0; }, [](Mount&) {},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- rosters ----

std::string Lines(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += n + "\n";
  return s;
}

struct RosterCase {
  const char* name;
  std::vector<std::string> names;
  int desks;
};

void PrintTo(const RosterCase& c, std::ostream* os) { *os << c.name; }

class RosterFaults : public testing::TestWithParam<RosterCase> {};

// The roster reaches the chart byte for byte as it was read, whatever it holds, and nothing
// crashes or hangs. (A file that is not UTF-8 is read as Shift_JIS, so the names are compared
// with the decoded text.)
TEST_P(RosterFaults, EveryNameReachesTheChartUnchanged) {
  const RosterCase& c = GetParam();
  MakeClassroom({{"r.txt", Lines(c.names)}});
  Data& d = Boot();
  ToDrawRoom(d, c.desks);
  ASSERT_EQ(mainlottery::member.size(), c.names.size());
  // The first student by a single reveal (the name large on screen), the rest all at once.
  Tap(KeyEnter);
  StepUntil([] { return effects::CheckEffectEnd(); }, kLimit);
  Step();
  Tap(KeyEnter);
  ASSERT_EQ(mainlottery::nowMenber, 1);
  RevealAll();
  Click(200, 453);
  ASSERT_TRUE(SavedMessage()) << display::viewMessage;
  const std::string csv = ReadFile("output/1_output.csv");
  EXPECT_EQ(csv, ExpectedCsv());
  std::vector<std::string> sorted;
  std::string decoded = loadnames::DecodeText(Lines(c.names));
  for (size_t at = 0, lf; (lf = decoded.find('\n', at)) != std::string::npos; at = lf + 1) {
    sorted.push_back(decoded.substr(at, lf - at));
  }
  ASSERT_EQ(sorted.size(), c.names.size());
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> seated;
  for (int64_t code : (*seats::ClassSeat)[0]) seated.push_back(seats::TeamString(code));
  std::sort(seated.begin(), seated.end());
  EXPECT_EQ(std::adjacent_find(seated.begin(), seated.end()), seated.end()) << "a name seated twice";
  for (const std::string& name : seated) {
    EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), name)) << name.size() << " bytes";
  }
}

std::vector<std::string> Many(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("生徒" + std::to_string(i));
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RosterFaults,
    testing::Values(RosterCase{"OneMegabyteLine", {"A", std::string(1 << 20, 'x'), "B"}, 3},
                    RosterCase{"HundredThousandNames", Many(100000), 6},
                    RosterCase{"OddBytes",
                               {"a\xff"
                                "b",
                                "c\x01"
                                "d",
                                std::string("e\0f", 3), "\v", "g\xc0\x80h", "\xed\xa0\x80", "\x7f"},
                               7}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that are not printable text are drawn as U+FFFD, one for each byte that does not start
// a well-formed character.
TEST(Faults, OddBytesAreDrawnAsReplacementCharacters) {
  MakeClassroom({});
  Boot();
  const auto draw = [](const std::string& text) {
    platform::BeginFrame();
    show::PrintShowOrg(platform::Screen(), text, fontctrl::SubF, 10, 10, 15);
    platform::FlushDrawing();
    return platform::ReadPixels(platform::Screen(), 0, 0, 300, 40);
  };
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string odd, same;
  } cases[] = {
      {"a\xff" "b", "a" + r + "b"},
      {"c\x01" "d", "c" + r + "d"},
      {std::string("e\0f", 3), "e" + r + "f"},
      {"\t\r\x7f", r + r + r},
      {"\xc2\x85", r},                     // a C1 control
      {"g\xc0\x80h", "g" + r + r + "h"},   // an overlong NUL
      {"\xed\xa0\x80", r + r + r},          // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\xe6\x97", r + r},                  // cut short
  };
  const auto blank = draw("");
  for (const Case& c : cases) {
    const auto odd = draw(c.odd);
    EXPECT_NE(odd, blank) << "nothing drawn for a case of " << c.odd.size() << " bytes";
    EXPECT_TRUE(odd == draw(c.same)) << "a case of " << c.odd.size() << " bytes";
  }
}

// The file chosen from the list is gone by the time it is read: the program ends as for any
// roster it cannot open, with the path on standard error and status 2.
TEST(Faults, ARosterGoneBetweenListingAndReadingEndsWithStatusTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MakeClassroom({{"a.txt", "A\n"}});
  Data& d = Boot();
  Tap(KeyEnter);
  Step(102);
  Tap(KeyEnter);
  ASSERT_TRUE(d.Fsenntaku);
  fs::remove("data/a.txt");
  // The child runs this test again from the start and ends without cleaning up: the classroom
  // it makes lies inside this one (support/scratch_dir.h), which goes at the end.
  EXPECT_EXIT(Tap(KeyEnter), testing::ExitedWithCode(2), "data/a.txt");
}

// ---- signals ----

// Killed at any point of a save, by the default action of SIGTERM or SIGINT: the folder holds
// only whole charts (a temporary file may stay behind, never a numbered one cut short).
TEST(Faults, ASignalDuringASaveNeverLeavesAPartialChart) {
  testsupport::ScratchDir scratch("signal");
  ASSERT_FALSE(scratch.path().empty());
  const fs::path output = scratch.path() / "output";
  fs::create_directory(output);
  std::mt19937 delays(12345);
  int killedMidRun = 0;
  for (int sig : {SIGTERM, SIGINT}) {
    for (int run = 0; run < 25; ++run) {
      // The video layer's handlers would turn a signal that comes before exec into a quit
      // request: block it until the child has the default action back.
      sigset_t both, old;
      sigemptyset(&both);
      sigaddset(&both, SIGTERM);
      sigaddset(&both, SIGINT);
      sigprocmask(SIG_BLOCK, &both, &old);
      const pid_t pid = fork();
      if (pid == 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        if (chdir(scratch.path().c_str()) != 0) _exit(127);
        execl(CORVALE_SAVE_LOOP, CORVALE_SAVE_LOOP, static_cast<char*>(nullptr));
        _exit(127);
      }
      sigprocmask(SIG_SETMASK, &old, nullptr);
      ASSERT_GT(pid, 0);
      // Start-up takes its own time (much longer in a sanitizer build): the kill comes at a random
      // point after the loop has begun writing.
      const size_t before = Entries(output).size();
      for (int waited = 0; waited < 10000 && Entries(output).size() == before; ++waited) usleep(1000);
      usleep(delays() % 30000);
      kill(pid, sig);
      int status = 0;
      waitpid(pid, &status, 0);
      killedMidRun += WIFSIGNALED(status) && WTERMSIG(status) == sig;
    }
  }
  EXPECT_EQ(killedMidRun, 50);
  std::string chart = kBom;
  for (const auto& row : savelooptest::Grid()) {
    for (int64_t code : row) chart += code >= 0 ? "," + savelooptest::Name(code) : ", ";
    chart += "\n";
  }
  int charts = 0;
  for (const std::string& name : Entries(output)) {
    if (name.rfind(".corvale-", 0) == 0) continue;
    ++charts;
    EXPECT_EQ(ReadFile(output / name), chart) << name << " is not a whole chart";
  }
  std::printf("signals: %d whole charts saved across 50 kills\n", charts);
  EXPECT_GT(charts, 0);
}

}  // namespace
