// Exactly uniform draws by rejection.
#include <algorithm>
#include <cmath>

#include "rules/parts.h"

namespace rules {

namespace {

// Seats the students that are not yet seated on the desks nobody has, uniformly: when the
// students are fewer, each takes a random free desk; when the desks are fewer, each desk takes a
// random student and the rest get none. Either way every way of pairing the two is equally likely.
void FillRest(std::mt19937_64& source, const std::vector<int>& students, const std::vector<int>& desks,
              Arrangement* a) {
  std::vector<int> ss = students, ds = desks;
  if (ss.size() <= ds.size()) {
    for (size_t k = 0; k < ss.size(); ++k) {
      std::swap(ds[k], ds[k + Uniform(source, static_cast<int>(ds.size() - k))]);
      (*a)[ss[k]] = ds[k];
    }
  } else {
    for (size_t k = 0; k < ds.size(); ++k) {
      std::swap(ss[k], ss[k + Uniform(source, static_cast<int>(ss.size() - k))]);
      (*a)[ss[k]] = ds[k];
    }
  }
}

// One uniform arrangement among those that seat every student with a set of desks at one of them.
//
// Why it is exactly uniform. The students with a set are placed one after another, those with the
// fewest desks first. Student t draws u uniformly from 0..b_t-1, where
//   b_t = |A_t| - (number of earlier students whose set lies inside A_t);
// those earlier students sit on b_t's missing desks for sure, so at most b_t desks of A_t are
// still free. If u is below the number c_t of free desks, the student takes the u-th of them;
// otherwise the whole attempt is rejected. A given placement of all these students thus comes
// out with probability 1/b_1 * 1/b_2 * ..., the same for every placement, because the b_t depend
// only on the sets. (With nested sets, such as front rows only, c_t always equals b_t and nothing
// is rejected.) The other students then fill the remaining desks uniformly, and the number of
// ways to do that is the same whatever the students with a set took (the counts of desks and
// students left do not depend on it). So every arrangement that keeps the desk rules is equally
// likely; rejecting those that break a pairwise rule or an old desk leaves every arrangement that
// keeps all rules equally likely.
class Sampler {
 public:
  Sampler(const Model& m, std::vector<std::vector<int>> sets) : m_(m), sets_(std::move(sets)) {
    for (int s = 0; s < m.students; ++s) (sets_[s].empty() && !m.mustSeat[s] ? others_ : order_).push_back(s);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return sets_[a].size() < sets_[b].size(); });
    for (size_t t = 0; t < order_.size(); ++t) {
      const auto& mine = sets_[order_[t]];
      int inside = 0;
      for (size_t e = 0; e < t; ++e) {
        const auto& earlier = sets_[order_[e]];
        inside += std::includes(mine.begin(), mine.end(), earlier.begin(), earlier.end());
      }
      bound_.push_back(static_cast<int>(mine.size()) - inside);
      if (bound_.back() <= 0) possible_ = false;
      if (possible_) logWeight_ += std::log(static_cast<double>(bound_.back()));
    }
  }

  bool Possible() const { return possible_; }
  // The log of the number of ways the placements can be drawn.
  double LogWeight() const { return logWeight_; }

  bool Try(std::mt19937_64& source, Arrangement* a) {
    const int deskCount = static_cast<int>(m_.desks.size());
    a->assign(m_.students, -1);
    taken_.assign(deskCount, false);
    for (size_t t = 0; t < order_.size(); ++t) {
      const int s = order_[t];
      int u = Uniform(source, bound_[t]);
      int chosen = -1;
      for (int d : sets_[s]) {
        if (taken_[d]) continue;
        if (u-- == 0) {
          chosen = d;
          break;
        }
      }
      if (chosen < 0) return false;
      taken_[chosen] = true;
      (*a)[s] = chosen;
    }
    free_.clear();
    for (int d = 0; d < deskCount; ++d) {
      if (!taken_[d]) free_.push_back(d);
    }
    FillRest(source, others_, free_, a);
    return KeepsPairs(m_, *a);
  }

 private:
  const Model& m_;
  std::vector<std::vector<int>> sets_;
  std::vector<int> order_, others_, bound_, free_;
  std::vector<bool> taken_;
  bool possible_ = true;
  double logWeight_ = 0;
};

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
