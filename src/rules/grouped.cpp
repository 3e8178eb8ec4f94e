// Groups kept apart seated on a uniformly drawn set of desks, the rest by the exact draw; with
// 男女, boys and girls each on their own colour, and who sits off the pattern drawn too.
//
// A "way" is a colouring c (or the one way without 男女) together with which students sit off
// the pattern: each student a rule names (a desk set, a group) on or off by name, and of the
// other boys and girls only how many are off (they are alike, so which of them is drawn last).
// The off students number exactly the model's offPattern: under any colouring no arrangement has
// fewer, and a valid one has no more.
//
// Why it is exactly uniform. Each group is split into parts whose members may take the same
// desks (its boys on their colour, its girls on theirs). For a way w, let N(w) be the number of
// ways to give the parts disjoint sets of desks, each part on desks its members may take and the
// parts of one group as far apart as its members must be; K(w) the product of k! over the parts
// of k members; B(w) the product of the sampler's bounds for the other students with a set of
// desks; C(w) the number of ways to choose which of the alike boys and girls are off (and which
// go without a desk); and F(w) the number of ways the remaining students fill the remaining desks.
// A way is picked with probability N K B C F / sum; then the parts' sets with probability 1/N;
// each part's members are dealt onto its set in one of k! equally likely orders; the sampler
// places each other student with a set with probability 1/B, as if the first of the alike boys
// and girls were the ones off; the rest fill the desks left with probability 1/F; the alike are
// then shuffled among themselves, which gives each choice of who is off with probability 1/C
// times a constant (the shuffles' count depends on head counts only). So every (colouring,
// arrangement) pair the proposal can make comes out equally often, and every arrangement that
// keeps the rules under c is among them. Rejecting what breaks a rule, and keeping an arrangement
// that fits f colourings with probability 1/f, leaves each valid arrangement equally likely.
#include "rules/grouped.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "rules/parts.h"
#include "rules/positions.h"
#include "rules/sampler.h"

namespace rules {

namespace {

constexpr uint64_t kMostColourings = 256;
constexpr int kMostGroups = 3;
constexpr size_t kMostWays = 256;  // colourings times choices of who is off
constexpr long kWork = 8'000'000;  // transfer steps, summed over the colourings
// What setting up a way, or weighing it once counted, costs against a slice, in transfer steps.
constexpr long kWayCost = 2'000;

struct Group {
  std::vector<int> members;
  int reach = 1;
};

// The groups of students kept apart that stand alone: every two of them kept apart the same
// distance, and none kept apart from anyone outside. Largest first.
std::vector<Group> Groups(const Model& m) {
  std::map<std::pair<int, int>, int> reach;
  for (const auto& [a, b] : m.apart) reach[{a, b}] = std::max(reach[{a, b}], 1);
  for (const Pair& p : m.far) {
    auto& r = reach[std::minmax(p.a, p.b)];
    r = std::max(r, p.reach);
  }
  std::vector<int> root(m.students);
  std::iota(root.begin(), root.end(), 0);
  auto find = [&](int s) {
    while (root[s] != s) s = root[s] = root[root[s]];
    return s;
  };
  for (const auto& [pair, r] : reach) root[find(pair.first)] = find(pair.second);
  std::map<int, std::vector<int>> parts;
  for (const auto& [pair, r] : reach) {
    parts[find(pair.first)];
  }
  for (int s = 0; s < m.students; ++s) {
    if (parts.count(find(s))) parts[find(s)].push_back(s);
  }
  std::vector<Group> groups;
  for (const auto& [top, members] : parts) {
    const int k = static_cast<int>(members.size());
    const auto first = reach.find({members[0], members[1]});
    bool clique = first != reach.end();
    for (int x = 0; x < k && clique; ++x) {
      for (int y = x + 1; y < k && clique; ++y) {
        auto it = reach.find({members[x], members[y]});
        clique = it != reach.end() && it->second == first->second;
      }
    }
    if (clique) groups.push_back({members, first->second});
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.members.size() > b.members.size(); });
  return groups;
}

}  // namespace

struct Grouped::Parts {
  explicit Parts(const Model& model) : m(model) {}
  const Model& m;
  std::vector<Group> groups;
  std::vector<char> placed;  // per student: a member of a group
  // Boys and girls that no rule names: alike, but for pairs that rejection keeps.
  std::vector<int> alike[2];
  struct Way {
    uint64_t colouring = 0;
    std::vector<char> off;  // per student: sits on the other sex's colour
    std::vector<char> out;  // per student: left without a desk (more students than desks)
    std::vector<std::vector<int>> parts;  // the members on each counted set of desks
    std::unique_ptr<Positions> positions;
    std::unique_ptr<Sampler> sampler;
  };
  std::vector<Way> ways;
  std::vector<double> cumulative;      // the ways' weights, added up
  std::vector<std::vector<int>> sets;  // scratch: the desks drawn for each part
  std::vector<int> shuffled, desksOf;  // scratch
  bool usable = false;

  // Whether student s may take desk d under colouring c: its own desks, and its colour or (when
  // off the pattern) the other one.
  bool May(int s, int d, uint64_t c, const std::vector<char>& off) const {
    if (m.mustSeat[s] && !std::binary_search(m.allowed[s].begin(), m.allowed[s].end(), d)) return false;
    return !m.mixed || m.sex[s] == 0 || (Colour(m.pattern, m.desks[d], c) == m.sex[s] - 1) != (off[s] != 0);
  }

  // Every way of choosing who is off: the students rules name by name, the alike by count.
  std::vector<std::vector<char>> OffChoices() const {
    std::vector<std::vector<char>> choices;
    const int k = m.mixed ? m.offPattern : 0;
    std::vector<int> named;
    for (int s = 0; s < m.students; ++s) {
      if (m.mixed && m.sex[s] != 0 && (placed[s] || m.mustSeat[s])) named.push_back(s);
    }
    std::vector<char> off(m.students, 0);
    auto choose = [&](auto&& self, size_t from, int left) -> void {
      if (choices.size() > kMostWays) return;
      // The rest off among the alike: so many boys, the others girls, the first of each.
      for (int boys = 0; boys <= left; ++boys) {
        const int girls = left - boys;
        if (boys > static_cast<int>(alike[0].size()) || girls > static_cast<int>(alike[1].size())) continue;
        std::vector<char> all = off;
        for (int x = 0; x < boys; ++x) all[alike[0][x]] = 1;
        for (int x = 0; x < girls; ++x) all[alike[1][x]] = 1;
        choices.push_back(std::move(all));
      }
      for (size_t x = from; x < named.size() && left > 0; ++x) {
        off[named[x]] = 1;
        self(self, x + 1, left - 1);
        off[named[x]] = 0;
      }
    };
    choose(choose, 0, k);
    return choices;
  }

  // The count of every way is made a bounded amount at a time; where it stands between calls.
  uint64_t colourings = 1;
  bool begun = false;  // a count with the groups as they stand is under way
  bool over = false;   // the count is made (or cannot be): usable tells which
  std::vector<std::pair<std::vector<char>, std::vector<char>>> picks;  // (off, out) of each way
  long work = 0;       // for each way's Positions
  size_t next = 0;     // the way counted now: colouring next / picks.size(), pick next % picks.size()
  bool counting = false;  // `way` holds that way, its desk sets being counted
  Way way;
  std::vector<char> unsampled;  // the students the sampler leaves out of that way
  double dealing = 0;      // the log of the ways to deal each part's members onto its desks
  std::vector<double> logs;

  // Starts counting every way for these groups; false when there are too many ways.
  bool Begin() {
    ways.clear();
    cumulative.clear();
    logs.clear();
    next = 0;
    counting = false;
    const int deskCount = static_cast<int>(m.desks.size());
    placed.assign(m.students, 0);
    for (const Group& g : groups) {
      for (int s : g.members) placed[s] = 1;
    }
    alike[0].clear();
    alike[1].clear();
    for (int s = 0; s < m.students; ++s) {
      if (m.mixed && m.sex[s] != 0 && !placed[s] && !m.mustSeat[s]) alike[m.sex[s] - 1].push_back(s);
    }
    // With more students than desks, also how many of the alike boys and girls go without a
    // desk (the last of each, shuffled later like those off the pattern); students of unknown sex
    // make up the rest, as the sampler fills the desks left.
    picks.clear();
    const int spare = std::max(0, m.students - deskCount);
    for (const std::vector<char>& off : OffChoices()) {
      for (int boys = 0; boys <= (m.mixed ? spare : 0); ++boys) {
        for (int girls = 0; boys + girls <= (m.mixed ? spare : 0); ++girls) {
          std::vector<char> out(m.students, 0);
          bool fits = true;
          for (int sex = 0; sex < 2; ++sex) {
            const int many = sex == 0 ? boys : girls, size = static_cast<int>(alike[sex].size());
            for (int x = 0; x < many && fits; ++x) {
              fits = !off[alike[sex][size - 1 - x]];
              out[alike[sex][size - 1 - x]] = 1;
            }
          }
          if (fits) picks.emplace_back(off, std::move(out));
        }
      }
    }
    if (picks.size() * colourings > kMostWays) return false;
    work = kWork / static_cast<long>(std::max<size_t>(1, picks.size() * colourings));
    return true;
  }

  // Sets up the count of the next way's desk sets.
  void Open() {
    const int deskCount = static_cast<int>(m.desks.size());
    const uint64_t c = next / picks.size();
    const auto& [off, out] = picks[next % picks.size()];
    way = Way{c, off, out, {}, nullptr, nullptr};
    unsampled = placed;
    for (int s = 0; s < m.students; ++s) unsampled[s] = unsampled[s] || out[s];
    dealing = 0;
    if (groups.empty()) return;
    // Each group in parts of members that may take the same desks (its boys, its girls), counted
    // as one family, so that dealing never puts a member on a desk it may not take.
    std::vector<Spacing> spacings;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
      std::map<std::vector<char>, std::vector<int>> alikeDesks;
      for (int s : groups[gi].members) {
        std::vector<char> desks(deskCount, 0);
        for (int d = 0; d < deskCount; ++d) desks[d] = May(s, d, c, off);
        alikeDesks[desks].push_back(s);
      }
      for (auto& [desks, members] : alikeDesks) {
        spacings.push_back({static_cast<int>(members.size()), groups[gi].reach, desks, static_cast<int>(gi)});
        dealing += std::lgamma(members.size() + 1.0);
        way.parts.push_back(std::move(members));
      }
    }
    way.positions = std::make_unique<Positions>(m.desks, std::move(spacings), work);
  }

  // The rest of a way once its desk sets are counted: kept among the ways with its weight, unless
  // it holds no seating.
  void Close() {
    const int deskCount = static_cast<int>(m.desks.size());
    const uint64_t c = way.colouring;
    const std::vector<char>& off = way.off;
    const std::vector<char>& out = way.out;
    const int spare = std::max(0, m.students - deskCount);
    if (way.positions && way.positions->Count() <= 0) return;
    std::vector<std::vector<int>> sets(m.students);
    bool empty = false;
    int withSet = 0, rest = 0;
    for (int s = 0; s < m.students && !empty; ++s) {
      if (unsampled[s]) continue;
      if (!m.mustSeat[s] && (!m.mixed || m.sex[s] == 0)) {
        ++rest;
        continue;
      }
      ++withSet;
      for (int d = 0; d < deskCount; ++d) {
        if (May(s, d, c, off)) sets[s].push_back(d);
      }
      empty = sets[s].empty();
    }
    if (empty) return;
    std::vector<std::vector<int>> own;  // the desks each member may take
    for (const Group& g : groups) {
      for (int s : g.members) {
        own.emplace_back();
        for (int d = 0; d < deskCount; ++d) {
          if (May(s, d, c, off)) own.back().push_back(d);
        }
        empty = empty || own.back().empty();
      }
    }
    if (empty) return;
    // Every desk is taken when there are more students than desks.
    int members = 0;
    for (const Group& g : groups) members += static_cast<int>(g.members.size());
    const int desksLeft = deskCount - members - withSet;
    if (desksLeft < 0 || (spare > 0 && rest < desksLeft)) return;
    way.sampler = std::make_unique<Sampler>(m, std::move(sets), unsampled, own);
    if (!way.sampler->Possible()) return;
    double weight = way.sampler->LogWeight() + dealing + (way.positions ? std::log(way.positions->Count()) : 0);
    // The ways the rest fill the desks left, and the ways to choose which alike students are off
    // the pattern and which go without a desk.
    weight += std::lgamma(std::max(rest, desksLeft) + 1.0) - std::lgamma(std::abs(rest - desksLeft) + 1.0);
    for (int sex = 0; sex < 2; ++sex) {
      int offs = 0, outs = 0;
      for (int s : alike[sex]) offs += off[s], outs += out[s];
      const double n = static_cast<double>(alike[sex].size());
      weight += std::lgamma(n + 1) - std::lgamma(offs + 1.0) - std::lgamma(outs + 1.0) - std::lgamma(n - offs - outs + 1);
    }
    logs.push_back(weight);
    ways.push_back(std::move(way));
  }

  enum Progress { Going, TooHard, Made };
  // Counts on within `budget` transitions (less what is spent); TooHard when a way's desk sets
  // take more than the work allowed.
  Progress Count(long* budget) {
    const size_t total = picks.size() * colourings;
    while (next < total) {
      if (!counting) {
        Open();
        counting = true;
        *budget -= kWayCost;
      }
      if (way.positions) {
        const long before = way.positions->Cost();
        const bool done = way.positions->Advance(*budget);
        *budget -= way.positions->Cost() - before;
        if (!done) return Going;
        if (!way.positions->Counted()) return TooHard;
      }
      Close();
      way = Way{};
      counting = false;
      ++next;
      *budget -= kWayCost;
      if (*budget <= 0 && next < total) return Going;
    }
    if (!logs.empty()) {
      const double top = *std::max_element(logs.begin(), logs.end());
      double sum = 0;
      for (double l : logs) cumulative.push_back(sum += std::exp(l - top));
    }
    return Made;
  }
};

Grouped::Grouped(const Model& m) : parts_(new Parts(m)) {
  Parts& p = *parts_;
  p.over = true;
  const int deskCount = static_cast<int>(m.desks.size());
  p.colourings = m.mixed ? Colourings(m.pattern, RowCount(m)) : 1;
  if (m.mixed && p.colourings > kMostColourings) return;
  int width = 0;
  for (const auto& d : m.desks) width = std::max(width, d.second + 1);
  int bits = 0;
  for (Group& g : Groups(m)) {
    if (static_cast<int>(p.groups.size()) == kMostGroups || bits + g.reach * width > 64) continue;
    bits += g.reach * width;
    p.groups.push_back(std::move(g));
  }
  // Without a group, only 男女 with students off the pattern or without a desk is left for this
  // draw to do; the plain exact draw does the rest as well.
  if (p.groups.empty() && !(m.mixed && (m.offPattern > 0 || m.students > deskCount))) return;
  p.over = false;
}

bool Grouped::Build(long steps) {
  Parts& p = *parts_;
  long budget = std::max(1L, steps);
  while (!p.over && budget > 0) {
    Parts::Progress progress = Parts::TooHard;
    if (p.begun || p.Begin()) {
      p.begun = true;
      progress = p.Count(&budget);
    }
    if (progress == Parts::Going) break;
    if (progress == Parts::Made) {
      p.usable = !p.cumulative.empty();
      p.over = true;
      break;
    }
    // Fewer groups when the room is too hard to count with all of them: the others' pairs are
    // then kept by rejection.
    p.begun = false;
    if (p.groups.empty()) {
      p.over = true;
      break;
    }
    p.groups.pop_back();
  }
  return p.over;
}

Grouped::~Grouped() = default;

bool Grouped::Usable() const { return parts_->usable; }

bool Grouped::Try(std::mt19937_64& source, Arrangement* a) {
  Parts& p = *parts_;
  size_t k = 0;
  if (p.cumulative.size() > 1) {
    const double at = std::uniform_real_distribution<double>(0, p.cumulative.back())(source);
    k = std::min<size_t>(std::upper_bound(p.cumulative.begin(), p.cumulative.end(), at) - p.cumulative.begin(),
                         p.cumulative.size() - 1);
  }
  const Parts::Way& way = p.ways[k];
  a->assign(p.m.students, -1);
  if (way.positions) {
    way.positions->Draw(source, &p.sets);
    for (size_t g = 0; g < way.parts.size(); ++g) {
      std::vector<int>& desks = p.sets[g];
      const std::vector<int>& members = way.parts[g];
      for (size_t x = 0; x < members.size(); ++x) {
        std::swap(desks[x], desks[x + Uniform(source, static_cast<int>(desks.size() - x))]);
        (*a)[members[x]] = desks[x];
      }
    }
  }
  if (!way.sampler->Around(source, a)) return false;
  // Which of the alike boys, and of the alike girls, are the ones off the pattern.
  for (const std::vector<int>& alike : p.alike) {
    if (alike.size() < 2) continue;
    p.desksOf.clear();
    for (int s : alike) p.desksOf.push_back((*a)[s]);
    p.shuffled = alike;
    std::shuffle(p.shuffled.begin(), p.shuffled.end(), source);
    for (size_t x = 0; x < alike.size(); ++x) (*a)[p.shuffled[x]] = p.desksOf[x];
  }
  if (!KeepsPairs(p.m, *a)) return false;
  if (!p.m.mixed) return true;
  const uint64_t fits = Fitting(p.m, *a);
  return fits <= 1 || std::uniform_int_distribution<uint64_t>(0, fits - 1)(source) == 0;
}

}  // namespace rules
