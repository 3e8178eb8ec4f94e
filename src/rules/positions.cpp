// Counting the desk sets of groups kept apart, row by row, and drawing one of them uniformly.
#include "rules/positions.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "rules/parts.h"

namespace rules {

namespace {

constexpr int kWidest = 16;
// The counts a block of a layer holds, at least one state's: 256 kB.
constexpr size_t kBlockWays = 32768;

// The desks within `reach` columns of those in `mask`, in one row.
uint32_t Around(uint32_t mask, int reach) {
  uint32_t near = mask;
  for (int d = 1; d <= reach; ++d) near |= mask << d | mask >> d;
  return near;
}

}  // namespace

Positions::Positions(const std::vector<seats::Seat>& desks, std::vector<Spacing> groups, long work)
    : groups_(std::move(groups)), work_(work) {
  over_ = true;  // until the set-up below is through
  for (const auto& [r, c] : desks) {
    rows_ = std::max(rows_, r + 1);
    width_ = std::max(width_, c + 1);
  }
  int bits = 0;
  for (size_t g = 0; g < groups_.size(); ++g) {
    if (groups_[g].family < 0) groups_[g].family = -1 - static_cast<int>(g);
  }
  for (const Spacing& g : groups_) {
    offset_.push_back(bits);
    bits += g.reach * width_;
    stride_.push_back(sizes_);
    sizes_ *= g.size + 1;
  }
  if (width_ > kWidest || bits > 64 || groups_.empty()) return;
  perBlock_ = std::max<size_t>(1, kBlockWays / sizes_);
  deskAt_.assign(rows_ * width_, -1);
  for (int d = 0; d < static_cast<int>(desks.size()); ++d) deskAt_[desks[d].first * width_ + desks[d].second] = d;
  placed_.assign(sizes_, std::vector<int>(groups_.size()));
  for (int i = 0; i < sizes_; ++i) {
    for (size_t g = 0; g < groups_.size(); ++g) placed_[i][g] = i / stride_[g] % (groups_[g].size + 1);
  }

  // Every way one row can hold desks of the groups: disjoint, each group spaced within the row.
  const int n = static_cast<int>(groups_.size());
  choices_.resize(rows_);
  shift_.resize(rows_);
  for (int r = 0; r < rows_; ++r) {
    std::vector<uint32_t> open(n, 0);
    for (int g = 0; g < n; ++g) {
      for (int c = 0; c < width_; ++c) {
        const int d = deskAt_[r * width_ + c];
        if (d >= 0 && groups_[g].desks[d]) open[g] |= 1u << c;
      }
    }
    std::vector<uint32_t> row(n, 0);
    auto choose = [&](auto&& self, int g, uint32_t used) -> void {
      if (g == n) {
        int add = 0;
        for (int h = 0; h < n; ++h) add += std::popcount(row[h]) * stride_[h];
        choices_[r].push_back(row);
        shift_[r].push_back(add);
        return;
      }
      uint32_t can = open[g] & ~used;
      for (int h = 0; h < g; ++h) {
        if (Kin(g, h)) can &= ~Around(row[h], groups_[g].reach);
      }
      for (uint32_t m = can;; m = (m - 1) & can) {
        if (std::popcount(m) <= groups_[g].size) {
          bool spaced = true;
          for (int d = 1; d <= groups_[g].reach && spaced; ++d) spaced = (m & (m << d)) == 0;
          if (spaced) {
            row[g] = m;
            self(self, g + 1, used | m);
          }
        }
        if (m == 0) break;
      }
      row[g] = 0;
    };
    choose(choose, 0, 0);
  }

  Add(start_, 0);
  Ways(start_, 0)[0] = 1;
  layers_.reserve(rows_);
  over_ = false;
}

void Positions::Add(Layer& layer, uint64_t key) const {
  // Each state's counts are cleared as it comes, not the whole block at once: the memory is
  // then touched a state at a time, and a layer of a few states costs no more than they do.
  if (layer.keys.size() % perBlock_ == 0) {
    layer.blocks.emplace_back(new double[perBlock_ * static_cast<size_t>(sizes_)]);
  }
  layer.keys.push_back(key);
  std::fill_n(Ways(layer, layer.keys.size() - 1), sizes_, 0.0);
}

bool Positions::Advance(long steps) {
  if (over_) return true;
  // At least one transition a call, so that every call moves the count on.
  const long stop = cost_ + std::clamp(steps, 1L, std::numeric_limits<long>::max() - cost_);
  // Forward over the rows: for each state, the ways to reach it with each count placed.
  for (; row_ < rows_; ++row_) {
    const Layer& last = row_ == 0 ? start_ : layers_[row_ - 1];
    for (; state_ < last.keys.size(); ++state_, choice_ = 0) {
      const double* from = Ways(last, state_);
      for (; choice_ < choices_[row_].size(); ++choice_) {
        if (cost_ >= stop) return false;
        ++cost_;
        if (++done_ > work_) {
          over_ = true;
          return true;
        }
        const auto& row = choices_[row_][choice_];
        if (!Fits(row, last.keys[state_])) continue;
        const uint64_t key = Shift(last.keys[state_], row);
        auto [it, fresh] = index_.emplace(key, static_cast<int>(next_.keys.size()));
        if (fresh) {
          Add(next_, key);
          cost_ += sizes_ / 2;
        }
        double* to = Ways(next_, it->second);
        const int add = shift_[row_][choice_];
        const std::vector<int>& live = Live(row_, row, add);
        for (int i : live) to[i + add] += from[i];
        done_ += static_cast<long>(live.size()) / 8;
        cost_ += static_cast<long>(live.size()) / 8;
      }
    }
    layers_.push_back(std::move(next_));
    next_ = Layer();
    index_.clear();
    live_.clear();
    state_ = 0;
  }
  const Layer& last = rows_ == 0 ? start_ : layers_.back();
  const int target = sizes_ - 1;
  for (size_t s = 0; s < last.keys.size(); ++s) count_ += Ways(last, s)[target];
  counted_ = true;
  over_ = true;
  return true;
}

const std::vector<int>& Positions::Live(int r, const std::vector<uint32_t>& row, int add) {
  auto [it, fresh] = live_.try_emplace(add);
  if (!fresh) return it->second;
  // The rows after r can hold at most this many more of a group: within any reach + 1 rows
  // in a row, its desks are more than reach columns apart.
  const int left = rows_ - 1 - r;
  for (int i = 0; i < sizes_; ++i) {
    bool fits = true;
    for (size_t g = 0; g < groups_.size() && fits; ++g) {
      const int span = groups_[g].reach + 1;
      const int after = placed_[i][g] + std::popcount(row[g]);
      fits = after <= groups_[g].size &&
             after + (left + span - 1) / span * ((width_ + span - 1) / span) >= groups_[g].size;
    }
    if (fits) it->second.push_back(i);
  }
  return it->second;
}

bool Positions::Fits(const std::vector<uint32_t>& row, uint64_t key) const {
  const uint64_t full = (uint64_t{1} << width_) - 1;
  for (size_t g = 0; g < groups_.size(); ++g) {
    for (size_t h = 0; h < groups_.size(); ++h) {
      if (!Kin(g, h)) continue;
      for (int j = 0; j < groups_[h].reach; ++j) {
        const uint32_t before = static_cast<uint32_t>(key >> (offset_[h] + j * width_) & full);
        if (row[g] & Around(before, groups_[g].reach)) return false;
      }
    }
  }
  return true;
}

uint64_t Positions::Shift(uint64_t key, const std::vector<uint32_t>& row) const {
  const uint64_t full = (uint64_t{1} << width_) - 1;
  uint64_t next = 0;
  for (size_t g = 0; g < groups_.size(); ++g) {
    next |= uint64_t{row[g]} << offset_[g];
    for (int j = 0; j + 1 < groups_[g].reach; ++j) {
      next |= (key >> (offset_[g] + j * width_) & full) << (offset_[g] + (j + 1) * width_);
    }
  }
  return next;
}

void Positions::Draw(std::mt19937_64& source, std::vector<std::vector<int>>* sets) const {
  const int n = static_cast<int>(groups_.size());
  const uint64_t full = (uint64_t{1} << width_) - 1;
  sets->assign(n, {});
  // Backwards from the last row: a state in proportion to the ways to reach it with what is
  // still to place, then the state before it among those that lead to it.
  auto pick = [&](const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double at = std::uniform_real_distribution<double>(0, total)(source);
    size_t chosen = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
      if (weights[k] <= 0) continue;
      chosen = k;  // the last one with a weight, should rounding leave `at` past the end
      if (at < weights[k]) break;
      at -= weights[k];
    }
    return chosen;
  };
  int need = sizes_ - 1;
  std::vector<double> weights;
  const Layer& end = layers_.back();
  for (size_t s = 0; s < end.keys.size(); ++s) weights.push_back(Ways(end, s)[need]);
  uint64_t key = end.keys[pick(weights)];
  std::vector<uint32_t> row(n);
  for (int r = rows_ - 1; r >= 0; --r) {
    int add = 0;
    for (int g = 0; g < n; ++g) {
      row[g] = static_cast<uint32_t>(key >> offset_[g] & full);
      add += std::popcount(row[g]) * stride_[g];
      for (int c = 0; c < width_; ++c) {
        if (row[g] >> c & 1) (*sets)[g].push_back(deskAt_[r * width_ + c]);
      }
    }
    need -= add;
    if (r == 0) break;
    const Layer& before = layers_[r - 1];
    weights.assign(before.keys.size(), 0);
    for (size_t s = 0; s < before.keys.size(); ++s) {
      if (Shift(before.keys[s], row) == key && Fits(row, before.keys[s])) weights[s] = Ways(before, s)[need];
    }
    key = before.keys[pick(weights)];
  }
  for (auto& set : *sets) std::sort(set.begin(), set.end());
}

}  // namespace rules
