// Groups kept apart seated on a uniformly drawn set of desks, the rest by the exact draw.
//
// Why it is exactly uniform. For a colouring c (or the one way without 男女), let N(c) be the
// number of ways to give the groups disjoint sets of desks that keep their distances, and B(c)
// the product of the sampler's bounds for the other students with a set of desks. A colouring
// is picked with probability N(c) B(c) / sum; then a set of desks with probability 1/N(c); the
// members are dealt onto it in one of k! equally likely orders; the sampler places each other
// student with a set with probability 1/B(c); the remaining students fill the remaining desks in
// one of F equally likely ways. k! and F depend on head counts only. So every (colouring,
// arrangement) pair the proposal can make comes out with the same probability, 1/(k! F sum).
// Every arrangement that keeps the rules under c is among them (each group sits on a valid set,
// each other student in its set). Rejecting what breaks a rule, and keeping an arrangement that
// fits f colourings with probability 1/f, leaves each valid arrangement equally likely.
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
constexpr long kWork = 8'000'000;  // transfer steps, summed over the colourings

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
  // Per colouring kept: its count of desk sets, its sampler, and the weights added up.
  std::vector<uint64_t> colouring;
  std::vector<std::unique_ptr<Positions>> positions;
  std::vector<std::unique_ptr<Sampler>> samplers;
  std::vector<double> cumulative;
  std::vector<std::vector<int>> sets;  // scratch: the desks drawn for each group
  bool usable = false;

  // Whether student s may take desk d under colouring c: its own desks and its colour.
  bool May(int s, int d, uint64_t c) const {
    if (m.mustSeat[s] && !std::binary_search(m.allowed[s].begin(), m.allowed[s].end(), d)) return false;
    return !m.mixed || m.sex[s] == 0 || Colour(m.pattern, m.desks[d], c) == m.sex[s] - 1;
  }
  // Counts every colouring for these groups; false when the room is too hard to count so.
  bool Build(uint64_t colourings) {
    colouring.clear();
    positions.clear();
    samplers.clear();
    cumulative.clear();
    const int deskCount = static_cast<int>(m.desks.size());
    std::vector<char> placed(m.students, 0);
    for (const Group& g : groups) {
      for (int s : g.members) placed[s] = 1;
    }

    std::vector<double> logs;
    for (uint64_t c = 0; c < colourings; ++c) {
      std::vector<Spacing> spacings;
      for (const Group& g : groups) {
        Spacing sp{static_cast<int>(g.members.size()), g.reach, std::vector<char>(deskCount, 0)};
        for (int d = 0; d < deskCount; ++d) {
          for (int s : g.members) sp.desks[d] = sp.desks[d] || May(s, d, c);
        }
        spacings.push_back(std::move(sp));
      }
      auto counted = std::make_unique<Positions>(m.desks, std::move(spacings), kWork / static_cast<long>(colourings));
      if (!counted->Counted()) return false;
      if (counted->Count() <= 0) continue;
      std::vector<std::vector<int>> sets(m.students);
      bool empty = false;
      for (int s = 0; s < m.students && !empty; ++s) {
        if (placed[s] || (!m.mustSeat[s] && (!m.mixed || m.sex[s] == 0))) continue;
        for (int d = 0; d < deskCount; ++d) {
          if (May(s, d, c)) sets[s].push_back(d);
        }
        empty = sets[s].empty();
      }
      if (empty) continue;
      std::vector<std::vector<int>> own;  // the desks each member may take
      for (const Group& g : groups) {
        for (int s : g.members) {
          own.emplace_back();
          for (int d = 0; d < deskCount; ++d) {
            if (May(s, d, c)) own.back().push_back(d);
          }
        }
      }
      auto sampler = std::make_unique<Sampler>(m, std::move(sets), placed, own);
      if (!sampler->Possible()) continue;
      logs.push_back(std::log(counted->Count()) + sampler->LogWeight());
      colouring.push_back(c);
      positions.push_back(std::move(counted));
      samplers.push_back(std::move(sampler));
    }
    if (logs.empty()) return true;
    const double top = *std::max_element(logs.begin(), logs.end());
    double sum = 0;
    for (double l : logs) cumulative.push_back(sum += std::exp(l - top));
    return true;
  }
};

Grouped::Grouped(const Model& m) : parts_(new Parts(m)) {
  Parts& p = *parts_;
  const int deskCount = static_cast<int>(m.desks.size());
  const uint64_t colourings = m.mixed ? Colourings(m.pattern, RowCount(m)) : 1;
  if (m.mixed && (m.offPattern > 0 || m.students > deskCount || colourings > kMostColourings)) return;
  int width = 0;
  for (const auto& d : m.desks) width = std::max(width, d.second + 1);
  int bits = 0;
  for (Group& g : Groups(m)) {
    if (static_cast<int>(p.groups.size()) == kMostGroups || bits + g.reach * width > 64) continue;
    bits += g.reach * width;
    p.groups.push_back(std::move(g));
  }
  if (p.groups.empty()) return;
  // Fewer groups when the room is too hard to count with all of them: the others' pairs are
  // then kept by rejection.
  while (!p.groups.empty() && !p.Build(colourings)) p.groups.pop_back();
  p.usable = !p.cumulative.empty();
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
  const uint64_t c = p.colouring[k];
  p.positions[k]->Draw(source, &p.sets);
  a->assign(p.m.students, -1);
  for (size_t g = 0; g < p.groups.size(); ++g) {
    std::vector<int>& desks = p.sets[g];
    const std::vector<int>& members = p.groups[g].members;
    for (size_t x = 0; x < members.size(); ++x) {
      std::swap(desks[x], desks[x + Uniform(source, static_cast<int>(desks.size() - x))]);
      if (!p.May(members[x], desks[x], c)) return false;
      (*a)[members[x]] = desks[x];
    }
  }
  if (!p.samplers[k]->Around(source, a) || !KeepsPairs(p.m, *a)) return false;
  if (!p.m.mixed) return true;
  const uint64_t fits = Fitting(p.m, *a);
  return fits <= 1 || std::uniform_int_distribution<uint64_t>(0, fits - 1)(source) == 0;
}

}  // namespace rules
