// A search that either finds an arrangement or shows that none exists; it keeps its place
// between calls, so it runs a slice at a time beside the frames.
#include <algorithm>

#include "rules/parts.h"

namespace rules {

struct Proof::Parts {
  Parts(const Model& model, std::mt19937_64& random) : m(model), source(random) {}
  const Model& m;
  std::mt19937_64& source;
  struct Frame {
    int student = -1;
    std::vector<int> options;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  std::vector<std::vector<int>> apart, far, close;  // partners, with the reach for far
  std::vector<std::vector<int>> reach;
  std::vector<std::vector<bool>> side;
  std::vector<int> ruled, seat, owner;
  std::vector<bool> done, avoided;
  int unseatLeft = 0;
  bool needFrame = true, started = false;

  bool Fits(int s, int d) const {
    for (int p : apart[s]) {
      if (seat[p] >= 0 && Neighbours(m.desks[seat[p]], m.desks[d])) return false;
    }
    for (size_t k = 0; k < far[s].size(); ++k) {
      const int p = far[s][k];
      if (seat[p] >= 0 && Steps(m.desks[seat[p]], m.desks[d]) <= reach[s][k]) return false;
    }
    for (size_t k = 0; k < close[s].size(); ++k) {
      const int p = close[s][k];
      if (seat[p] == -1 && done[p]) return false;  // the partner has no desk
      if (seat[p] < 0) continue;
      const seats::Seat x = m.desks[seat[p]], y = m.desks[d];
      if (side[s][k] ? !(x.first == y.first && std::abs(x.second - y.second) == 1) : !Neighbours(x, y)) return false;
    }
    return true;
  }
  void Options(int s, std::vector<int>* out) const {
    out->clear();
    auto consider = [&](int d) {
      if (owner[d] >= 0 || Fits(s, d) == false) return;
      if (std::find(m.avoid[s].begin(), m.avoid[s].end(), d) != m.avoid[s].end()) return;
      out->push_back(d);
    };
    if (m.mustSeat[s]) {
      for (int d : m.allowed[s]) consider(d);
    } else {
      for (int d = 0; d < static_cast<int>(m.desks.size()); ++d) consider(d);
      if (unseatLeft > 0 && close[s].empty()) out->push_back(-1);
    }
  }
  void Place(int s, int d) {
    seat[s] = d;
    done[s] = true;
    if (d >= 0) {
      owner[d] = s;
    } else {
      --unseatLeft;
    }
  }
  void Lift(int s) {
    if (seat[s] >= 0) {
      owner[seat[s]] = -1;
    } else if (done[s]) {
      ++unseatLeft;
    }
    seat[s] = -1;
    done[s] = false;
  }
};

Proof::Proof(const Model& m, std::mt19937_64& source) : parts_(new Parts(m, source)) {
  Parts& p = *parts_;
  const int n = m.students;
  p.apart.assign(n, {});
  p.far.assign(n, {});
  p.close.assign(n, {});
  p.reach.assign(n, {});
  p.side.assign(n, {});
  for (const auto& [s, t] : m.apart) {
    p.apart[s].push_back(t);
    p.apart[t].push_back(s);
  }
  for (const Pair& q : m.far) {
    p.far[q.a].push_back(q.b);
    p.reach[q.a].push_back(q.reach);
    p.far[q.b].push_back(q.a);
    p.reach[q.b].push_back(q.reach);
  }
  for (const Close& c : m.together) {
    p.close[c.a].push_back(c.b);
    p.side[c.a].push_back(c.side);
    p.close[c.b].push_back(c.a);
    p.side[c.b].push_back(c.side);
  }
  for (int s = 0; s < n; ++s) {
    if (m.mustSeat[s] || !m.avoid[s].empty() || !p.apart[s].empty() || !p.far[s].empty() || !p.close[s].empty()) {
      p.ruled.push_back(s);
    }
  }
  std::shuffle(p.ruled.begin(), p.ruled.end(), source);
  p.seat.assign(n, -1);
  p.done.assign(n, false);
  p.owner.assign(m.desks.size(), -1);
  p.unseatLeft = std::max(0, n - static_cast<int>(m.desks.size()));
}

Proof::~Proof() = default;

Proof::State Proof::Run(long nodes) {
  Parts& p = *parts_;
  std::vector<int> options;
  for (long k = 0; k < nodes; ++k) {
    if (p.needFrame) {
      // The student with the fewest choices next.
      int best = -1;
      std::vector<int> bestOptions;
      for (int s : p.ruled) {
        if (p.done[s]) continue;
        p.Options(s, &options);
        if (best < 0 || options.size() < bestOptions.size()) {
          best = s;
          bestOptions.swap(options);
          if (bestOptions.empty()) break;
        }
      }
      if (best < 0) return Found;
      std::shuffle(bestOptions.begin(), bestOptions.end(), p.source);
      p.stack.push_back({best, std::move(bestOptions), 0});
      p.needFrame = false;
    }
    Parts::Frame& f = p.stack.back();
    if (f.next > 0) p.Lift(f.student);
    if (f.next < f.options.size()) {
      p.Place(f.student, f.options[f.next++]);
      p.needFrame = true;
    } else {
      p.stack.pop_back();
      if (p.stack.empty()) return Exhausted;
    }
  }
  return Going;
}

}  // namespace rules
