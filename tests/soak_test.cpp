// Fifty whole games in a row on the largest grid, as fast as the loop goes, in auto and fast
// mode: every chart saved must be right, nothing may crash, and resident memory must stay flat
// once the first game has warmed every cache.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "mainlottery/mainlottery.h"
#include "progress/progress.h"
#include "seats/seats.h"
#include "selectF/selectF.h"
#include "world/world.h"

namespace fs = std::filesystem;
using namespace world;
using mainlottery::Data;

namespace {

constexpr int kGames = 50;
constexpr int kSide = 20;
constexpr int kLimit = 5000;  // steps, far more than any phase takes

std::vector<std::string> Roster(int count) {
  static const char* const kFamily[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村",
                                        "小林", "加藤", "吉田", "山田", "佐々木", "山口", "松本", "井上",
                                        "木村", "林", "斎藤", "清水"};
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(std::string(kFamily[i % 20]) + " " + std::to_string(i + 1));
  return names;
}

std::string Lines(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += n + "\n";
  return s;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

// The centre of a desk of the 20 x 20 grid on the logical screen.
void ClickDesk(int row, int col) { Click(50 + 27 * col + 13, 50 + 19 * row + 9); }

// The chart file against the grid on screen and the roster it was drawn from.
void CheckChart(const std::string& csv, const std::vector<std::string>& roster, int desksOff, int game) {
  SCOPED_TRACE("game " + std::to_string(game + 1));
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  std::vector<std::vector<std::string>> rows;
  size_t at = 3;
  while (at < csv.size()) {
    size_t lf = csv.find('\n', at);
    ASSERT_NE(lf, std::string::npos) << "the last line has no LF";
    std::vector<std::string> fields;
    std::string line = csv.substr(at, lf - at);
    ASSERT_EQ(line.front(), ',');
    size_t from = 1;
    for (;;) {
      size_t comma = line.find(',', from);
      fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(fields);
    at = lf + 1;
  }
  ASSERT_EQ(rows.size(), static_cast<size_t>(kSide));
  const seats::Grid& grid = *seats::ClassSeat;
  std::map<std::string, int> seen;
  int blank = 0, nil = 0;
  for (int r = 0; r < kSide; ++r) {
    ASSERT_EQ(rows[r].size(), static_cast<size_t>(kSide));
    for (int c = 0; c < kSide; ++c) {
      const std::string& field = rows[r][c];
      if (grid[r][c] == seats::nn) {
        EXPECT_EQ(field, " ") << r << "," << c;
        ++blank;
      } else if (field == "Ｎｉｌ") {
        ++nil;
      } else {
        EXPECT_EQ(field, seats::TeamString(grid[r][c]));
        ++seen[field];
      }
    }
  }
  const int freeDesks = kSide * kSide - desksOff;
  EXPECT_EQ(blank, desksOff);
  EXPECT_EQ(nil, std::max(0, freeDesks - static_cast<int>(roster.size())));
  EXPECT_EQ(seen.size(), static_cast<size_t>(std::min(freeDesks, static_cast<int>(roster.size()))));
  for (const auto& [name, count] : seen) {
    EXPECT_EQ(count, 1) << name;
    EXPECT_TRUE(std::binary_search(roster.begin(), roster.end(), name)) << name;
  }
}

}  // namespace

TEST(Soak, FiftyGamesOnTheLargestGridWithFourHundredNames) {
  std::vector<std::string> full = Roster(400), shorter = Roster(390);
  MakeClassroom({{"a400.txt", Lines(full)}, {"b390.txt", Lines(shorter)}});
  std::sort(full.begin(), full.end());
  std::sort(shorter.begin(), shorter.end());
  Data& d = Boot();
  // Frames end as in a window: a frame is finished before the next starts. Drawing that is only
  // submitted piles up in the software rasteriser, which then keeps up to 64 frames' worth of
  // scene memory for good (about 90 MB) and hides what the program itself holds.
  SetPresent(true);
  const auto started = std::chrono::steady_clock::now();
  long firstGameKb = 0, peakAfterKb = 0;
  int steps = 0;

  for (int game = 0; game < kGames; ++game) {
    SCOPED_TRACE("game " + std::to_string(game + 1));
    // Title to edit room, past its banner.
    StepUntil([&] { return d.Room == mainlottery::first; }, kLimit);
    Tap(platform::KeyEnter);
    ASSERT_EQ(d.Room, mainlottery::reserve);
    Step(102);
    if (game == 0) {
      for (int i = 0; i < kSide; ++i) Tap(platform::KeyDown);
      for (int i = 0; i < kSide; ++i) Tap(platform::KeyRight);
      Tap(platform::KeyF1);  // auto
      Tap(platform::KeyF2);  // fast
      ASSERT_TRUE(progress::AutoMode && progress::SpeedUp);
    }
    ASSERT_EQ(seats::ClassSeat->size(), static_cast<size_t>(kSide));
    ASSERT_EQ((*seats::ClassSeat)[0].size(), static_cast<size_t>(kSide));
    // Switch a few desks off, at different places each game. The first game takes every kind of
    // game below, so it warms every cache the later ones use.
    const int off = (game + 1) % 4;
    for (int i = 0; i < off; ++i) ClickDesk((game * 7 + i * 3) % kSide, (game * 11 + i * 5) % kSide);

    // Every tenth game draws from the shorter roster, so some desks get "Ｎｉｌ"; every fifth
    // game pulls a few students one by one before revealing all the rest.
    const bool useShorter = game % 10 == 0;
    const bool someSingles = game % 5 == 0;
    if (!someSingles) Hold(platform::KeyCtrl);
    Tap(platform::KeyEnter);
    ASSERT_TRUE(d.Fsenntaku);
    while (selectF::nowChoice != (useShorter ? 1 : 0)) Tap(platform::KeyDown);
    Tap(platform::KeyEnter);
    ASSERT_EQ(d.Room, mainlottery::quota);
    if (someSingles) {
      steps += StepUntil([] { return mainlottery::nowMenber >= 2; }, kLimit);
      ASSERT_EQ(mainlottery::nowMenber, 2);
      ASSERT_FALSE(mainlottery::allmemberShow);
      Hold(platform::KeyCtrl);
    }
    steps += StepUntil([] { return seats::Fin(mainlottery::nowMenber); }, kLimit);
    Release(platform::KeyCtrl);
    ASSERT_TRUE(seats::Fin(mainlottery::nowMenber));
    Step();  // the save and restart buttons are drawn, so they can be hit

    // Save with the button, check the chart, and back to the title with the other button.
    const std::string chart = "output/" + std::to_string(game + 1) + "_output.csv";
    Click(200, 453);
    ASSERT_TRUE(fs::exists(chart));
    EXPECT_TRUE(fs::exists("output/" + std::to_string(game + 1) + "_output.pdf"));
    CheckChart(ReadFile(chart), useShorter ? shorter : full, off, game);
    Click(440, 453);
    ASSERT_EQ(d.Room, mainlottery::first);

    const long kb = ResidentKb();
    if (game == 0) firstGameKb = kb;
    peakAfterKb = std::max(peakAfterKb, kb);
    if (game == 0 || (game + 1) % 10 == 0) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      // The heap in use tells a leak (it grows) from memory the allocator keeps (only RSS grows).
      std::printf("soak: after game %2d  resident %6ld kB  heap in use %6zu kB  %.1f s a game so far\n", game + 1,
                  kb, mallinfo2().uordblks / 1024, seconds / (game + 1));
      std::fflush(stdout);
    }
  }
  std::printf("soak: %d steps of the lotteries; resident after the first game %ld kB, highest after it %ld kB, "
              "growth %ld kB\n",
              steps, firstGameKb, peakAfterKb, peakAfterKb - firstGameKb);
  // A chart and its printable copy per game.
  EXPECT_EQ(std::distance(fs::directory_iterator("output"), fs::directory_iterator()), 2 * kGames);
  // From one game to the next the heap in use moves by up to about 1.5 MB (pictures, glyphs and
  // the printable chart made and dropped) with no trend, and resident memory by less. Fonts made
  // afresh for each printed chart grew it by about 0.5 MB a game. 4 MB over the 49 games after
  // the first catches any leak of more than about 80 kB a game.
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed memory back (its quarantine), so resident memory grows anyway.
#else
  EXPECT_LE(peakAfterKb - firstGameKb, 4096) << "resident memory grows from game to game";
#endif
}
