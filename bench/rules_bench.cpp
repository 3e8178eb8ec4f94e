// Time to draw an arrangement for a class of forty on 6 x 7 desks under rules a teacher would
// write: the median and slowest of five draws per case, the longest frame any of them takes, and
// how each was drawn. Run by `./corvale.sh bench`. With --mixing: how soon the chain forgets where
// it began, which is what its length rests on.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/parts.h"
#include "rules/rules.h"

namespace {

std::vector<std::string> Roster() {
  std::vector<std::string> r;
  for (int k = 0; k < 40; ++k) r.push_back("s" + std::to_string(k));
  return r;
}

// Last week's chart: the roster in order, row by row.
rules::Chart Previous() {
  rules::Chart chart(6, std::vector<std::string>(7));
  for (int k = 0; k < 40; ++k) chart[k / 7][k % 7] = "s" + std::to_string(k);
  return chart;
}

std::string Names(std::initializer_list<int> ids) {
  std::string s;
  for (int k : ids) s += (s.empty() ? "" : ", ") + std::string("s") + std::to_string(k);
  return s;
}

std::string Group(int first, int count, int step = 1) {
  std::string s;
  for (int k = 0; k < count; ++k) s += (s.empty() ? "" : ", ") + std::string("s") + std::to_string(first + k * step);
  return s;
}

}  // namespace

struct Case {
  const char* what;
  std::string text;
  bool chained = false;  // drawn by the chain: measured by --mixing
};

// For each student, how many chains ended with it in each row: rows[student * 6 + row].
using Rows = std::vector<double>;

// Chains of the given length from one start, each with its own seed; where they end, by rows.
Rows Ends(const rules::Model& model, const rules::Arrangement& start, int chains, long moves, uint64_t seed) {
  Rows rows(model.students * 6, 0);
  for (int k = 0; k < chains; ++k) {
    std::mt19937_64 source(seed + k);
    rules::Exact exact(model);
    rules::Chain chain(model, source, exact, start);
    rules::Arrangement end;
    long done = 0;
    while (done < moves) {
      const long now = std::min(moves - done, 4096L);
      chain.Run(now, &end);
      done += now;
    }
    // Run stops at the chain's own length; read the state it stands on by running nothing more.
    chain.Run(0, &end);
    for (int s = 0; s < model.students; ++s) rows[s * 6 + model.desks[end[s]].first] += 1;
  }
  return rows;
}

// The mean over students of the total variation distance between their rows in a and in b, of
// `chains` chains each.
double Distance(const Rows& a, const Rows& b, int chains) {
  double sum = 0;
  for (size_t k = 0; k < a.size(); ++k) sum += std::abs(a[k] - b[k]);
  return sum / 2 / chains / (a.size() / 6);
}

// The two-sample chi-square of the rows every student ends in from one start against the other
// (equal numbers of chains), and its degrees of freedom.
std::pair<double, int> ChiSquare(const Rows& a, const Rows& b) {
  double chi = 0;
  int df = 0;
  for (size_t s = 0; s < a.size() / 6; ++s) {
    int used = 0;
    for (size_t r = 0; r < 6; ++r) {
      const double x = a[s * 6 + r], y = b[s * 6 + r];
      if (x + y == 0) continue;
      chi += (x - y) * (x - y) / (x + y);
      ++used;
    }
    df += std::max(0, used - 1);
  }
  return {chi, df};
}

int Mixing(const std::vector<Case>& cases, const std::vector<std::string>& roster, const seats::Grid& grid,
           const rules::Chart& previous, const std::map<std::string, loadnames::Sex>& sexes) {
  // Two chains' starts far apart (two different first seatings of the search): after t moves,
  // the rows the students sit in from one start against those from the other. Once the chain
  // has forgotten its start, the distance falls to what the finite number of chains leaves.
  const int chains = 150;
  // At the chain's full length, the two-sample chi-square over every student's rows, against the
  // bound the tests use (six standard deviations above its mean).
  const long length = rules::Chain::kSweeps;
  std::printf("mean distance between the rows from two starts, %d chains each, by moves per place;\n", chains);
  std::printf("then at %ld, the full length: chi-square of the rows from the two starts, its bound\n", length);
  std::printf("%-36s", "rules");
  const long sweeps[] = {4, 16, 64, 256, length};
  for (long w : sweeps) std::printf(" %7ld", w);
  std::printf(" %9s %7s %6s\n", "chi-sq", "bound", "ms");
  for (const Case& c : cases) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    rules::Model model;
    if (!rules::Parse(c.text, &list, &problem) || !rules::Check(list, roster, grid, &previous, &model, &problem, sexes)) continue;
    rules::Arrangement starts[2];
    for (int k = 0; k < 2; ++k) {
      std::mt19937_64 source(77 + k);
      rules::Search search(model, source);
      while (!search.Run(1000, &starts[k])) {
      }
    }
    std::printf("%-36s", c.what);
    const long places = std::max<long>(model.students, model.desks.size());
    Rows last[2];
    double ms = 0;
    for (long w : sweeps) {
      const auto t0 = std::chrono::steady_clock::now();
      last[0] = Ends(model, starts[0], chains, w * places, 1000);
      last[1] = Ends(model, starts[1], chains, w * places, 5000);
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / (2 * chains);
      std::printf(" %7.3f", Distance(last[0], last[1], chains));
      std::fflush(stdout);
    }
    const auto [chi, df] = ChiSquare(last[0], last[1]);
    std::printf(" %9.1f %7.1f %6.1f\n", chi, df + 6 * std::sqrt(2.0 * df), ms);
  }
  return 0;
}

int main(int argc, char** argv) {
  const std::vector<std::string> roster = Roster();
  const seats::Grid grid(6, std::vector<int64_t>(7, seats::pl));
  const rules::Chart previous = Previous();
  std::map<std::string, loadnames::Sex> sexes;
  for (int k = 0; k < 40; ++k) sexes[roster[k]] = k % 2 ? loadnames::Sex::Female : loadnames::Sex::Male;
  std::mt19937 pick(11);
  std::string overlapping;
  for (int g = 0; g < 14; ++g) {
    std::vector<int> ids(40);
    for (int k = 0; k < 40; ++k) ids[k] = k;
    std::shuffle(ids.begin(), ids.end(), pick);
    overlapping += "離す:";
    for (int k = 0; k < 8; ++k) overlapping += (k ? ", s" : " s") + std::to_string(ids[k]);
    overlapping += "\n";
  }
  const std::string fiveGroups = "離す: " + Group(0, 3) + "\n離す: " + Group(3, 3) + "\n離す: " + Group(6, 3) +
                                 "\n離す: " + Group(9, 3) + "\n離す: " + Group(12, 4) + "\n";
  const std::vector<Case> cases = {
      {"front, back, fixed, one apart group", "前2: " + Names({1, 2, 3, 4}) + "\n後: s5\n固定: s6 = 1 x 1\n離す: " + Group(10, 5)},
      {"five apart groups", fiveGroups},
      {"checkerboard + five apart groups", "男女: 市松\n" + fiveGroups},
      {"checkerboard, fixed, front, last time", "男女: 市松\n固定: s0 = 4 x 1\n前2: " + Names({2, 3, 5}) + "\n前回と別の席"},
      {"columns + window set + beside", "男女: 列\n席 窓側 = 列7\n窓側: s4, s9\n隣: s1, s2\n近く: s3, s8", true},
      {"side by side + rows 1-2 + apart2", "男女: 横\n行1-2: s1, s3, s5\n離す2: " + Group(20, 5)},
      {"21 in front 3 + last time", "前3: " + Group(0, 21) + "\n前回と別の席"},
      {"new neighbours + new seat", "前回の隣と離す\n前回と別の席", true},
      {"checkerboard, 5 apart, fixed, front, last", "男女: 市松\n" + fiveGroups + "固定: s6 = 1 x 1\n前2: " +
                                                         Names({1, 20, 33}) + "\n前回と別の席\n前回の隣と離す", true},
      {"one apart group of 12", "離す: " + Group(0, 12), true},
      {"two apart groups of 12", "離す: " + Group(0, 12) + "\n離す: " + Group(12, 12), true},
      {"two apart groups of 12 + last time", "離す: " + Group(0, 12) + "\n離す: " + Group(12, 12) + "\n前回の隣と離す\n前回と別の席",
       true},
      {"14 overlapping apart groups of 8", overlapping, true},
      {"13 apart (impossible)", "離す: " + Group(0, 13)},
      // None of the three lines is too many on its own: proven impossible by the search, then
      // the lines to blame are hunted.
      {"13 apart over three lines (impossible)", "離す: " + Group(0, 9) + "\n離す: " + Group(4, 9) + "\n離す: " +
                                                     Group(0, 4) + ", " + Group(9, 4)},
  };
  if (argc > 1 && std::string(argv[1]) == "--mixing") {
    // An optional second argument keeps the cases whose name contains it.
    std::vector<Case> chained;
    for (const Case& c : cases) {
      if (c.chained && (argc < 3 || std::string(c.what).find(argv[2]) != std::string::npos)) chained.push_back(c);
    }
    return Mixing(chained, roster, grid, previous, sexes);
  }
  // Each draw as the draw room makes it: the rules checked and the draw set up in one frame, then
  // a slice of 8 ms per frame; once a file is proven impossible, the hunt for the
  // line to blame, sliced alike. "start ms" is the first frame's work, "longest step ms" the
  // longest slice: a frame that stalls the picture shows there. "cpu" is the processor time of
  // the longest slice by that measure, which other programs on a busy machine do not lengthen.
  const double slice = 0.008;
  std::printf("%-40s %10s %10s %9s %16s %6s  %s\n", "rules (40 students, 6 x 7)", "median ms", "max ms", "start ms",
              "longest step ms", "cpu", "drawn by");
  std::mt19937_64 source(2024);
  for (const Case& c : cases) {
    std::vector<rules::Rule> list;
    rules::Problem problem;
    if (!rules::Parse(c.text, &list, &problem)) {
      std::printf("%-40s parse: %s\n", c.what, problem.text.c_str());
      continue;
    }
    std::vector<double> ms;
    double start = 0, longest = 0, longestCpu = 0;
    std::map<std::string, int> how;
    auto since = [](std::chrono::steady_clock::time_point t) {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    };
    // One slice, timed both ways.
    auto timed = [&](auto&& step) {
      const auto t = std::chrono::steady_clock::now();
      const std::clock_t c = std::clock();
      const auto result = step();
      longest = std::max(longest, since(t));
      longestCpu = std::max(longestCpu, 1000.0 * static_cast<double>(std::clock() - c) / CLOCKS_PER_SEC);
      return result;
    };
    for (int k = 0; k < 5; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      rules::Model model;
      std::string by;
      if (!rules::Check(list, roster, grid, &previous, &model, &problem, sexes)) {
        by = "refused: " + problem.text;
        start = std::max(start, since(t0));
      } else {
        rules::Drawing drawing(model, source);
        start = std::max(start, since(t0));
        rules::How drawn;
        do {
          drawn = timed([&] { return drawing.Step(slice); });
        } while (drawn == rules::How::Working);
        switch (drawn) {
          case rules::How::Rejection: by = "exact"; break;
          case rules::How::Chain: by = "chain"; break;
          case rules::How::None: by = "proven impossible"; break;
          default: by = "not found in time"; break;
        }
        if (drawn == rules::How::None) {
          rules::Culprit culprit(list, roster, grid, &previous, source());
          bool named;
          do {
            named = timed([&] { return culprit.Step(slice); });
          } while (!named);
        }
      }
      ms.push_back(since(t0));
      ++how[by];
    }
    std::sort(ms.begin(), ms.end());
    std::string by;
    for (const auto& [name, n] : how) by += (by.empty() ? "" : ", ") + name + " " + std::to_string(n);
    std::printf("%-40s %10.1f %10.1f %9.1f %16.1f %6.1f  %s\n", c.what, ms[ms.size() / 2], ms.back(), start, longest,
                longestCpu, by.c_str());
  }
}
