// Each student's rules, looked up by the search and the chain many times a move.
#include <algorithm>

#include "rules/parts.h"

namespace rules {

Board::Board(const Model& model) : m(model) {
  deskCount = static_cast<int>(m.desks.size());
  // With 30 desks and 32 students there are 32 places, and 30 and 31 mean having no desk.
  places = std::max(deskCount, m.students);
  ties.assign(m.students, {});
  // Whether a rule of each kind is kept, looked up for every pair of places: the chain's hot
  // replicas ask it many times a move.
  auto both = [&](int a, int b, Tie::What what, int reach) {
    // Ties with the same kind and reach share one table: an apart pair and a far pair of reach 1
    // use the same one, a far pair of reach 2 adds another.
    Tie tie{b, what, reach, 0};
    while (tie.table < static_cast<int>(kinds.size()) && kinds[tie.table] != std::pair<int, int>(what, reach)) ++tie.table;
    if (tie.table == static_cast<int>(kinds.size())) {
      kinds.emplace_back(what, reach);
      table.emplace_back(static_cast<size_t>(places) * places);
      for (int x = 0; x < places; ++x) {
        for (int y = 0; y < places; ++y) table.back()[x * places + y] = Holds(tie, x, y);
      }
    }
    // Entered under both students, so Broken finds the rule from either side.
    ties[a].push_back(tie);
    tie.other = a;
    ties[b].push_back(tie);
  };
  for (const auto& [a, b] : m.apart) both(a, b, Tie::Apart, 1);
  for (const Pair& p : m.far) both(p.a, p.b, Tie::Apart, p.reach);
  for (const Close& c : m.together) both(c.a, c.b, c.side ? Tie::Beside : Tie::Near, 0);
  fits.assign(m.students, std::vector<char>(places, 1));
  for (int s = 0; s < m.students; ++s) {
    // Only a student who need not be seated may take a place without a desk.
    for (int p = deskCount; p < places; ++p) fits[s][p] = !m.mustSeat[s];
    if (m.mustSeat[s]) {
      // The binary search needs `allowed` in ascending order.
      for (int d = 0; d < deskCount; ++d) fits[s][d] = std::binary_search(m.allowed[s].begin(), m.allowed[s].end(), d);
    }
    // Comes last, so that an avoided desk stays closed even if it is also allowed.
    for (int d : m.avoid[s]) fits[s][d] = 0;
  }
}

bool Board::Holds(const Tie& tie, int place, int otherPlace) const {
  const int a = Desk(place), b = Desk(otherPlace);
  // A student without a desk is apart from everyone but never beside or near anyone. The limit is
  // strict: reach 1 needs at least 2 steps.
  if (tie.what == Tie::Apart) return a < 0 || b < 0 || Steps(m.desks[a], m.desks[b]) > tie.reach;
  if (a < 0 || b < 0) return false;
  const seats::Seat x = m.desks[a], y = m.desks[b];
  return tie.what == Tie::Beside ? x.first == y.first && std::abs(x.second - y.second) == 1 : Neighbours(x, y);
}

void Board::Mask() {
  // One bit per student in a 64-bit word, hence the limit.
  masked = m.students <= 64;
  const int kindCount = static_cast<int>(kinds.size());
  tied.assign(static_cast<size_t>(kindCount) * m.students, 0);
  tiedAny.assign(m.students, 0);
  for (int s = 0; s < m.students && masked; ++s) {
    for (const Tie& tie : ties[s]) {
      uint64_t& mask = tied[static_cast<size_t>(tie.table) * m.students + s];
      // Tested per kind: the same two students under two different kinds do not give up the masks.
      if (mask >> tie.other & 1) masked = false;  // a pair tied twice counts twice in the lists
      mask |= uint64_t(1) << tie.other;
      tiedAny[s] |= uint64_t(1) << tie.other;
    }
  }
  if (masked) {
    close.assign(kindCount, std::vector<std::vector<int>>(places));
    for (int k = 0; k < kindCount; ++k) {
      for (int x = 0; x < deskCount; ++x) {
        for (int y = 0; y < deskCount; ++y) {
          if (y != x && table[k][static_cast<size_t>(x) * places + y] == Together(k)) close[k][x].push_back(y);
        }
      }
    }
  } else {
    // The loop may have stopped halfway, so the partly filled masks are dropped.
    tied.clear();
    tiedAny.clear();
  }
}

// Judges `s` at `place` rather than at its entry in `at`, so a move can be weighed before it is
// made.
int Board::Broken(int s, int place, const std::vector<int>& at) const {
  int broken = 0;
  for (const Tie& tie : ties[s]) broken += !Kept(tie, place, at[tie.other]);
  return broken;
}

}  // namespace rules
