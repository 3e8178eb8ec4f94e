// Exactly uniform draws by rejection.
#include <algorithm>
#include <cmath>

#include "rules/parts.h"
#include "rules/sampler.h"

namespace rules {

namespace {

// Colourings tried one by one at most; a Side pattern on more rows goes to the chain.
constexpr uint64_t kMostColourings = 256;

}  // namespace

struct Exact::Parts {
  explicit Parts(const Model& model) : m(model) {}
  const Model& m;
  std::vector<Sampler> samplers;  // one per colouring of the Mixed rule, or the one without
  std::vector<uint64_t> colouring;
  std::vector<double> cumulative;  // the samplers' weights, added up, for picking one
  bool usable = false;
};

Exact::Exact(const Model& m) : parts_(new Parts(m)) {
  Parts& p = *parts_;
  if (!m.mixed) {
    std::vector<std::vector<int>> sets(m.students);
    for (int s = 0; s < m.students; ++s) {
      if (m.mustSeat[s]) sets[s] = m.allowed[s];
    }
    p.samplers.emplace_back(m, std::move(sets));
    p.colouring.push_back(0);
    p.cumulative.push_back(1);
    p.usable = p.samplers.back().Possible();
    return;
  }
  // Boys and girls: each colouring restricts every student of known sex to the desks of its colour.
  // A colouring is picked with probability in proportion to the number of ways its placements can
  // be drawn, so every (colouring, arrangement) pair is equally likely; an arrangement that fits
  // k colourings is then kept with probability 1/k. Only when nobody has to sit off the pattern
  // and every student has a desk: otherwise the chain draws.
  const int deskCount = static_cast<int>(m.desks.size());
  const uint64_t colourings = Colourings(m.pattern, RowCount(m));
  if (m.offPattern > 0 || m.students > deskCount || colourings > kMostColourings) return;
  std::vector<double> logs;
  for (uint64_t c = 0; c < colourings; ++c) {
    std::vector<std::vector<int>> sets(m.students);
    for (int s = 0; s < m.students; ++s) {
      if (m.sex[s] == 0) {
        if (m.mustSeat[s]) sets[s] = m.allowed[s];
        continue;
      }
      for (int d = 0; d < deskCount; ++d) {
        if (Colour(m.pattern, m.desks[d], c) != m.sex[s] - 1) continue;
        if (m.mustSeat[s] && !std::binary_search(m.allowed[s].begin(), m.allowed[s].end(), d)) continue;
        sets[s].push_back(d);
      }
      if (sets[s].empty()) sets[s].push_back(-1);  // marks the colouring as impossible below
    }
    bool empty = false;
    for (const auto& set : sets) empty = empty || (set.size() == 1 && set[0] < 0);
    if (empty) continue;
    Sampler sampler(m, std::move(sets));
    if (!sampler.Possible()) continue;
    logs.push_back(sampler.LogWeight());
    p.samplers.push_back(std::move(sampler));
    p.colouring.push_back(c);
  }
  if (p.samplers.empty()) return;
  const double top = *std::max_element(logs.begin(), logs.end());
  double sum = 0;
  for (double l : logs) p.cumulative.push_back(sum += std::exp(l - top));
  p.usable = true;
}

Exact::~Exact() = default;

bool Exact::Usable() const { return parts_->usable; }

bool Exact::Try(std::mt19937_64& source, Arrangement* a) {
  Parts& p = *parts_;
  if (!p.m.mixed) return p.samplers.front().Try(source, a);
  const double at = std::uniform_real_distribution<double>(0, p.cumulative.back())(source);
  const size_t k = std::min<size_t>(std::upper_bound(p.cumulative.begin(), p.cumulative.end(), at) - p.cumulative.begin(),
                                    p.samplers.size() - 1);
  if (!p.samplers[k].Try(source, a)) return false;
  const uint64_t fits = Fitting(p.m, *a);
  return fits <= 1 || std::uniform_int_distribution<uint64_t>(0, fits - 1)(source) == 0;
}

}  // namespace rules
