// The bounded uniform choices under every exact draw.
#include "rules/sampler.h"

#include <algorithm>
#include <cmath>

#include "rules/parts.h"

namespace rules {

// Shuffles copies only as far as needed: 2 students on 5 desks have 5 * 4 = 20 equally likely
// outcomes. With fewer desks than students, the desks draw students, and those left over keep
// their old entry in *a.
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

Sampler::Sampler(const Model& m, std::vector<std::vector<int>> sets, const std::vector<char>& placed,
                 const std::vector<std::vector<int>>& placedSets)
    : m_(m), sets_(std::move(sets)) {
  for (int s = 0; s < m.students; ++s) {
    if (!placed.empty() && placed[s]) continue;
    (sets_[s].empty() && !m.mustSeat[s] ? others_ : order_).push_back(s);
  }
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return sets_[a].size() < sets_[b].size(); });
  // Each earlier set lying inside this one uses up one of its desks, so the bound is the most that
  // can still be free. Sets {0,1}, {0,1}, {0,1,2} give 2, 1 and 3 - 2 = 1. std::includes needs the
  // sets ascending.
  for (size_t t = 0; t < order_.size(); ++t) {
    const auto& mine = sets_[order_[t]];
    int inside = 0;
    for (size_t e = 0; e < t; ++e) {
      const auto& earlier = sets_[order_[e]];
      inside += std::includes(mine.begin(), mine.end(), earlier.begin(), earlier.end());
    }
    // An empty set lies inside every set and would lower the bound wrongly.
    for (const auto& before : placedSets) {
      inside += !before.empty() && std::includes(mine.begin(), mine.end(), before.begin(), before.end());
    }
    bound_.push_back(static_cast<int>(mine.size()) - inside);
    if (bound_.back() <= 0) possible_ = false;
    if (possible_) logWeight_ += std::log(static_cast<double>(bound_.back()));
  }
}

bool Sampler::Try(std::mt19937_64& source, Arrangement* a) {
  a->assign(m_.students, -1);
  // A failed pair rejects the whole draw; mending it would favour some arrangements.
  return Around(source, a) && KeepsPairs(m_, *a);
}

bool Sampler::Around(std::mt19937_64& source, Arrangement* a) {
  const int deskCount = static_cast<int>(m_.desks.size());
  taken_.assign(deskCount, false);
  for (int d : *a) {
    if (d >= 0) taken_[d] = true;
  }
  for (size_t t = 0; t < order_.size(); ++t) {
    const int s = order_[t];
    // The draw runs over the bound, not the desks actually free. With bound 3 and 2 free, u = 2
    // finds no desk and the attempt fails, which keeps all complete seatings equally likely.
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
  return true;
}

}  // namespace rules
