// A Markov chain for the rules that rejection cannot meet in time.
//
// The chain walks over every arrangement of the students on the places (the desks, and one place
// for each student left without a desk) and, with a Mixed rule, every colouring. Each broken
// condition costs one: a student on a desk its rules forbid, an old desk, a pair too close, a pair
// not together, each student off the pattern beyond the fewest possible. A move swaps the
// occupants of two places chosen uniformly, or flips the colouring (a row's start for Side); it
// is taken with probability min(1, e^(-kBeta * change in cost)) (Metropolis). Moves are
// symmetric, so the chain is reversible and its stationary law is proportional to
// e^(-kBeta * cost). Every arrangement is reached from every other by swaps, and every swap has a
// positive chance, so the chain reaches every arrangement; rejected moves make it aperiodic. All
// arrangements that keep every rule cost zero, so among them the stationary law is exactly
// uniform. The answer is read at fixed checkpoints after a burn-in of kSweeps * places^2 moves:
// the first checkpoint that keeps every rule (kept with probability 1/k when k colourings fit, as
// in the exact draw). The burn-in is long next to the time the chain takes to forget where it
// began on a class of forty (tests compare independent chains and full enumerations), but it is a
// finite walk, so the result is nearly, not exactly, uniform.
#include <algorithm>
#include <cmath>

#include "rules/parts.h"

namespace rules {

namespace {

constexpr double kBeta = 3.0;
constexpr long kSweeps = 400;

}  // namespace

struct Chain::Parts {
  Parts(const Model& model, std::mt19937_64& random) : m(model), source(random) {}
  const Model& m;
  std::mt19937_64& source;
  int deskCount = 0, places = 0, rows = 0;
  std::vector<int> at;        // per student: its place
  std::vector<int> occupant;  // per place: its student, -1 for an empty desk
  std::vector<std::vector<int>> apart, far, close;  // per student: indices into the pair lists
  std::vector<std::vector<bool>> allowedDesk;        // per must-seat student
  uint64_t colouring = 0;
  int off = 0;
  long steps = 0, burnIn = 0, every = 0;
  double accept[8] = {};

  int Desk(int s) const { return at[s] < deskCount ? at[s] : -1; }

  int Unary(int s) const {
    const int d = Desk(s);
    if (d < 0) return m.mustSeat[s] ? 1 : 0;
    int cost = 0;
    if (m.mustSeat[s] && !allowedDesk[s][d]) ++cost;
    for (int x : m.avoid[s]) cost += x == d;
    return cost;
  }
  int PairCost(int kind, int k) const {
    if (kind == 0) {
      const auto [s, t] = m.apart[k];
      const int a = Desk(s), b = Desk(t);
      return a >= 0 && b >= 0 && Neighbours(m.desks[a], m.desks[b]);
    }
    if (kind == 1) {
      const Pair& p = m.far[k];
      const int a = Desk(p.a), b = Desk(p.b);
      return a >= 0 && b >= 0 && Steps(m.desks[a], m.desks[b]) <= p.reach;
    }
    const Close& c = m.together[k];
    const int a = Desk(c.a), b = Desk(c.b);
    if (a < 0 || b < 0) return 1;
    const seats::Seat x = m.desks[a], y = m.desks[b];
    return c.side ? !(x.first == y.first && std::abs(x.second - y.second) == 1) : !Neighbours(x, y);
  }
  // The cost around students s and t (t may be -1), each pair counted once.
  int Around(int s, int t) const {
    int cost = 0;
    for (int u : {s, t}) {
      if (u < 0) continue;
      cost += Unary(u);
      const std::vector<int>* lists[3] = {&apart[u], &far[u], &close[u]};
      for (int kind = 0; kind < 3; ++kind) {
        for (int k : *lists[kind]) {
          if (u == t && Involves(kind, k, s)) continue;
          cost += PairCost(kind, k);
        }
      }
    }
    return cost;
  }
  bool Involves(int kind, int k, int s) const {
    if (kind == 0) return m.apart[k].first == s || m.apart[k].second == s;
    if (kind == 1) return m.far[k].a == s || m.far[k].b == s;
    return m.together[k].a == s || m.together[k].b == s;
  }
  int OffOf(int s) const {
    const int d = Desk(s);
    if (d < 0 || m.sex.empty() || m.sex[s] == 0) return 0;
    return Colour(m.pattern, m.desks[d], colouring) != m.sex[s] - 1;
  }
  int SexCost(int o) const { return m.mixed ? std::max(0, o - m.offPattern) : 0; }
  bool Take(int change) {
    if (change <= 0) return true;
    const double p = change < 8 ? accept[change] : std::exp(-kBeta * change);
    return std::uniform_real_distribution<double>(0, 1)(source) < p;
  }
  int Cost() const {
    int cost = SexCost(off);
    for (int s = 0; s < m.students; ++s) cost += Unary(s);
    for (size_t k = 0; k < m.apart.size(); ++k) cost += PairCost(0, static_cast<int>(k));
    for (size_t k = 0; k < m.far.size(); ++k) cost += PairCost(1, static_cast<int>(k));
    for (size_t k = 0; k < m.together.size(); ++k) cost += PairCost(2, static_cast<int>(k));
    return cost;
  }
  int cost = 0;

  void Swap(int p, int q) {
    const int s = occupant[p], t = occupant[q];
    if (s >= 0) at[s] = q;
    if (t >= 0) at[t] = p;
    std::swap(occupant[p], occupant[q]);
  }

  void Move() {
    ++steps;
    if (m.mixed && Uniform(source, places) == 0) {
      const uint64_t old = colouring;
      colouring ^= m.pattern == Pattern::Side ? uint64_t{1} << Uniform(source, std::min(rows, 62)) : 1;
      int o = 0;
      for (int s = 0; s < m.students; ++s) o += OffOf(s);
      const int change = SexCost(o) - SexCost(off);
      if (Take(change)) {
        off = o;
        cost += change;
      } else {
        colouring = old;
      }
      return;
    }
    const int p = Uniform(source, places), q = Uniform(source, places);
    const int s = occupant[p], t = occupant[q];
    if (p == q || (s < 0 && t < 0)) return;
    const int a = s >= 0 ? s : t, b = s >= 0 ? t : -1;
    const int before = Around(a, b), offBefore = (a >= 0 ? OffOf(a) : 0) + (b >= 0 ? OffOf(b) : 0);
    Swap(p, q);
    const int offAfter = OffOf(a) + (b >= 0 ? OffOf(b) : 0);
    const int o = off + offAfter - offBefore;
    const int change = Around(a, b) - before + SexCost(o) - SexCost(off);
    if (Take(change)) {
      off = o;
      cost += change;
    } else {
      Swap(p, q);
    }
  }
};

Chain::Chain(const Model& m, std::mt19937_64& source) : parts_(new Parts(m, source)) {
  Parts& p = *parts_;
  p.deskCount = static_cast<int>(m.desks.size());
  p.places = std::max(p.deskCount, m.students);
  p.rows = RowCount(m);
  for (int c = 0; c < 8; ++c) p.accept[c] = std::exp(-kBeta * c);
  p.apart.assign(m.students, {});
  p.far.assign(m.students, {});
  p.close.assign(m.students, {});
  for (size_t k = 0; k < m.apart.size(); ++k) {
    p.apart[m.apart[k].first].push_back(static_cast<int>(k));
    p.apart[m.apart[k].second].push_back(static_cast<int>(k));
  }
  for (size_t k = 0; k < m.far.size(); ++k) {
    p.far[m.far[k].a].push_back(static_cast<int>(k));
    p.far[m.far[k].b].push_back(static_cast<int>(k));
  }
  for (size_t k = 0; k < m.together.size(); ++k) {
    p.close[m.together[k].a].push_back(static_cast<int>(k));
    p.close[m.together[k].b].push_back(static_cast<int>(k));
  }
  p.allowedDesk.assign(m.students, {});
  for (int s = 0; s < m.students; ++s) {
    if (!m.mustSeat[s]) continue;
    p.allowedDesk[s].assign(p.deskCount, false);
    for (int d : m.allowed[s]) p.allowedDesk[s][d] = true;
  }
  // A uniformly random start.
  p.occupant.assign(p.places, -1);
  for (int s = 0; s < m.students; ++s) p.occupant[s] = s;
  std::shuffle(p.occupant.begin(), p.occupant.end(), source);
  p.at.assign(m.students, -1);
  for (int q = 0; q < p.places; ++q) {
    if (p.occupant[q] >= 0) p.at[p.occupant[q]] = q;
  }
  if (m.mixed) p.colouring = source() & (Colourings(m.pattern, p.rows) - 1);
  for (int s = 0; s < m.students; ++s) p.off += p.OffOf(s);
  p.cost = p.Cost();
  p.burnIn = kSweeps * static_cast<long>(p.places) * p.places;
  p.every = static_cast<long>(p.places) * p.places;
}

Chain::~Chain() = default;

long Chain::Length() const { return parts_->burnIn; }

bool Chain::Run(long steps, Arrangement* a) {
  Parts& p = *parts_;
  for (long k = 0; k < steps; ++k) {
    p.Move();
    if (p.steps < p.burnIn || (p.steps - p.burnIn) % p.every != 0 || p.cost != 0) continue;
    a->assign(p.m.students, -1);
    for (int s = 0; s < p.m.students; ++s) (*a)[s] = p.Desk(s);
    if (!Keeps(p.m, *a)) {
      // The running cost went astray: count it again rather than hand out a broken arrangement.
      p.cost = p.Cost();
      continue;
    }
    if (!p.m.mixed) return true;
    const uint64_t fits = Fitting(p.m, *a);
    if (fits <= 1 || std::uniform_int_distribution<uint64_t>(0, fits - 1)(p.source) == 0) return true;
  }
  return false;
}

}  // namespace rules
