// A first arrangement that keeps every rule, found by a local search: a student that breaks a
// rule trades places with whoever makes the fewest rules broken, never straight back to a place
// it has just left (a tabu search). Fast where the exact draw is slow (groups kept apart near
// the most the room holds, old neighbours on a full class), but the arrangement it stops on is
// not a fair draw; the chain walks on from it.
#include <algorithm>

#include "rules/parts.h"

namespace rules {

namespace {

constexpr int kTenure = 8;           // moves a student may not return to a place it left, at least
constexpr long kRestartAfter = 4000;  // moves without a new best before starting afresh

}  // namespace

struct Search::Parts {
  Parts(const Model& model, std::mt19937_64& random) : board(model), m(model), source(random) {}
  Board board;
  const Model& m;
  std::vector<std::vector<char>> partner;  // [s][t]: a rule ties them
  std::mt19937_64& source;
  std::vector<int> at, occupant;
  // [s][place]: the rules between s and the others s would break at that place, the others
  // staying where they are. Kept up to date as students move, so a trade costs a few look-ups.
  std::vector<std::vector<int>> broken;
  std::vector<long> tabu;  // [student * places + place]: the move before which it may not go back
  uint64_t colouring = 0;
  int rows = 0;
  long moves = 0, lastBest = 0;
  int best = 0;

  void Shuffle() {
    occupant.assign(board.places, -1);
    for (int s = 0; s < m.students; ++s) occupant[s] = s;
    std::shuffle(occupant.begin(), occupant.end(), source);
    at.assign(m.students, -1);
    for (int p = 0; p < board.places; ++p) {
      if (occupant[p] >= 0) at[occupant[p]] = p;
    }
    if (m.mixed) colouring = source() & (Colourings(m.pattern, rows) - 1);
    broken.assign(m.students, std::vector<int>(board.places, 0));
    for (int s = 0; s < m.students; ++s) {
      for (int p = 0; p < board.places; ++p) broken[s][p] = board.Broken(s, p, at);
    }
    tabu.assign(static_cast<size_t>(m.students) * board.places, 0);
    best = Total();
    lastBest = moves;
  }
  int OffAt(int s, int place) const {
    const int d = board.Desk(place);
    if (!m.mixed || d < 0 || m.sex[s] == 0) return 0;
    return Colour(m.pattern, m.desks[d], colouring) != m.sex[s] - 1;
  }
  int Off() const {
    int off = 0;
    for (int s = 0; s < m.students; ++s) off += OffAt(s, at[s]);
    return off;
  }
  int SexCost(int off) const { return m.mixed ? std::max(0, off - m.offPattern) : 0; }
  int Own(int s) const { return !board.fits[s][at[s]] + broken[s][at[s]]; }
  int Total() const {
    int cost = 0;
    for (int s = 0; s < m.students; ++s) cost += !board.fits[s][at[s]] * 2 + broken[s][at[s]];
    return cost / 2 + SexCost(Off());  // each rule between two students was counted twice
  }
  // The rules between s and t broken with s at place x and t at place y.
  int Between(int s, int t, int x, int y) const {
    int n = 0;
    for (const Board::Tie& tie : board.ties[s]) {
      if (tie.other == t) n += !board.Kept(tie, x, y);
    }
    return n;
  }
  // The change in cost of trading places p and q, whose occupants are s (a student) and t.
  int Change(int p, int q, int off, int* offAfter) const {
    const int s = occupant[p], t = occupant[q];
    int change = !board.fits[s][q] - !board.fits[s][p] + broken[s][q] - broken[s][p];
    int offChange = OffAt(s, q) - OffAt(s, p);
    if (t >= 0) {
      change += !board.fits[t][p] - !board.fits[t][q] + broken[t][p] - broken[t][q];
      if (partner[s][t]) change += Between(s, t, q, p) + Between(s, t, p, q) - Between(s, t, q, q) - Between(s, t, p, p);
      offChange += OffAt(t, p) - OffAt(t, q);
    }
    *offAfter = off + offChange;
    return change + SexCost(*offAfter) - SexCost(off);
  }
  // Student u goes from place x to place y: what its partners would break, place by place, changes.
  void Moved(int u, int x, int y) {
    at[u] = y;
    for (const Board::Tie& tie : board.ties[u]) {
      // The same rule seen from the partner's side.
      for (const Board::Tie& back : board.ties[tie.other]) {
        if (back.other != u || back.what != tie.what || back.reach != tie.reach) continue;
        std::vector<int>& row = broken[tie.other];
        for (int d = 0; d < board.places; ++d) row[d] += !board.Kept(back, d, y) - !board.Kept(back, d, x);
        break;
      }
    }
  }
  void Trade(int p, int q) {
    const int s = occupant[p], t = occupant[q];
    std::swap(occupant[p], occupant[q]);
    if (s >= 0) Moved(s, p, q);
    if (t >= 0) Moved(t, q, p);
  }

  // One move; true when the arrangement keeps every rule.
  bool Move(int total) {
    ++moves;
    std::vector<int> wrong;
    for (int s = 0; s < m.students; ++s) {
      if (Own(s) > 0) wrong.push_back(s);
    }
    const int off = Off();
    if (m.mixed && SexCost(off) > 0) {
      // A new colouring first, when one has fewer students off the pattern.
      const int flips = m.pattern == Pattern::Side ? std::min(rows, 62) : 1;
      const uint64_t old = colouring;
      int bestOff = off;
      uint64_t bestColouring = old;
      for (int k = 0; k < flips; ++k) {
        colouring = old ^ (uint64_t{1} << k);
        const int o = Off();
        if (o < bestOff) bestOff = o, bestColouring = colouring;
      }
      colouring = bestColouring;
      if (bestOff < off) return false;
      if (wrong.empty()) {
        for (int s = 0; s < m.students; ++s) {
          if (OffAt(s, at[s])) wrong.push_back(s);
        }
      }
    }
    if (wrong.empty()) return true;
    int from = -1, to = -1, chosenChange = 0, ties = 0, offAfter = 0;
    if (Uniform(source, 50) == 0) {
      from = at[wrong[Uniform(source, static_cast<int>(wrong.size()))]];
      to = Uniform(source, board.places - 1);
      to += to >= from;
    } else {
      // The best trade of any student that breaks a rule, not straight back where it was.
      for (int s : wrong) {
        const int p = at[s];
        for (int q = 0; q < board.places; ++q) {
          const int t = occupant[q];
          if (q == p || (t < 0 && q >= board.deskCount && p >= board.deskCount)) continue;
          const int change = Change(p, q, off, &offAfter);
          const bool barred = tabu[static_cast<size_t>(s) * board.places + q] > moves ||
                              (t >= 0 && tabu[static_cast<size_t>(t) * board.places + p] > moves);
          if (barred && total + change >= best) continue;
          if (from < 0 || change < chosenChange) {
            from = p, to = q, chosenChange = change, ties = 1;
          } else if (change == chosenChange && Uniform(source, ++ties) == 0) {
            from = p, to = q;
          }
        }
      }
      if (from < 0) return false;
    }
    const int s = occupant[from], t = occupant[to];
    Trade(from, to);
    if (s >= 0) tabu[static_cast<size_t>(s) * board.places + from] = moves + kTenure + Uniform(source, kTenure);
    if (t >= 0) tabu[static_cast<size_t>(t) * board.places + to] = moves + kTenure + Uniform(source, kTenure);
    return false;
  }
};

Search::Search(const Model& m, std::mt19937_64& source) : parts_(new Parts(m, source)) {
  Parts& p = *parts_;
  p.rows = RowCount(m);
  p.partner.assign(m.students, std::vector<char>(m.students, 0));
  for (int s = 0; s < m.students; ++s) {
    for (const Board::Tie& tie : p.board.ties[s]) p.partner[s][tie.other] = 1;
  }
  p.Shuffle();
}

Search::~Search() = default;

bool Search::Run(long moves, Arrangement* a) {
  Parts& p = *parts_;
  for (long k = 0; k < moves; ++k) {
    const int total = p.Total();
    if (total < p.best) p.best = total, p.lastBest = p.moves;
    if (total == 0) {
      a->assign(p.m.students, -1);
      for (int s = 0; s < p.m.students; ++s) (*a)[s] = p.board.Desk(p.at[s]);
      if (Keeps(p.m, *a)) return true;
    }
    if (p.moves - p.lastBest > kRestartAfter) p.Shuffle();
    p.Move(total);
  }
  return false;
}

}  // namespace rules
