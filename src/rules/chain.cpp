// A Markov chain for the rules that the exact draw cannot meet in time.
//
// It walks over the arrangements that keep every rule only, from one the search found. Each move
// is one of two kinds, chosen with fixed chances:
// - a block move: a few places are chosen whatever the arrangement (2, 3 or 4 places anywhere,
//   desks or the places of students without one, or the desks of a 2 x 2, 1 x 3 or 3 x 1 window),
//   and their occupants are dealt out again among them uniformly over every way that keeps every
//   rule, the rest of the class staying where it is (a heat-bath move; a two-student swap is the
//   smallest case). The ways open from an arrangement are the same as from any arrangement they
//   lead to, so going from x to y is as likely as going from y to x.
// - an independence move: one fresh proposal of the exact draw (or, where that draw cannot be
//   used, a uniformly shuffled class), taken when it keeps every rule. Every arrangement that
//   keeps every rule is proposed with one and the same chance, whatever the chain stands on, so
//   this move is symmetric too, and it reaches every such arrangement in one step.
// Both kinds are symmetric, so the uniform law over the arrangements that keep every rule is left
// unchanged; the independence moves make the chain reach every such arrangement from every other
// and, as the chain may stay where it is, aperiodic. So it tends to the uniform law.
// It is read after a fixed number of moves, kSweeps per place, never when some condition is first
// met, which would favour some arrangements. kSweeps rests on `rules_bench --mixing`: on a class
// of forty under the chain's files of the benchmark, chains from two different starts end with
// the students in rows that differ no more than the number of chains explains after 64 to 256
// moves per place; kSweeps is twice the larger. A finite walk still remembers its start a little:
// the result is nearly, not exactly, uniform.
#include <algorithm>
#include <array>

#include "rules/parts.h"

namespace rules {

namespace {

constexpr long kSweeps = 500;
constexpr int kIndependenceEvery = 16;  // one move in this many is an independence move

}  // namespace

struct Chain::Parts {
  Parts(const Model& model, std::mt19937_64& random, Exact& e) : board(model), m(model), source(random), exact(e) {}
  Board board;
  const Model& m;
  std::mt19937_64& source;
  Exact& exact;
  std::vector<int> at, occupant, order;
  std::vector<char> inBlock;
  Arrangement desks, proposal;
  long moves = 0, length = 0;

  void Set(const Arrangement& a) {
    occupant.assign(board.places, -1);
    at.assign(m.students, -1);
    int spare = board.deskCount;
    for (int s = 0; s < m.students; ++s) {
      at[s] = a[s] >= 0 ? a[s] : spare++;
      occupant[at[s]] = s;
    }
    desks = a;
  }

  void Independence() {
    if (exact.Usable()) {
      if (exact.Try(source, &proposal) && Keeps(m, proposal)) {
        Set(proposal);
        CountAll();
      }
      return;
    }
    std::vector<int> shuffled(board.places, -1);
    for (int s = 0; s < m.students; ++s) shuffled[s] = s;
    std::shuffle(shuffled.begin(), shuffled.end(), source);
    proposal.assign(m.students, -1);
    for (int p = 0; p < board.places; ++p) {
      if (shuffled[p] >= 0) proposal[shuffled[p]] = board.Desk(p);
    }
    if (Keeps(m, proposal)) {
      Set(proposal);
      CountAll();
    }
  }

  // Deals the occupants of these places out again, uniformly over the ways that keep every rule.
  void Block(const std::vector<int>& place) {
    const int k = static_cast<int>(place.size());
    if (k < 2) return;
    block.assign(place.begin(), place.end());
    who.resize(k);
    for (int i = 0; i < k; ++i) {
      who[i] = occupant[place[i]];
      if (who[i] >= 0) inBlock[who[i]] = static_cast<char>(i + 1);
    }
    // ok[i][j]: who[i] may sit at place[j] as far as its own rules and the rest of the class go.
    ok.assign(k * k, 1);
    inner.resize(k);
    for (auto& ties : inner) ties.clear();
    for (int i = 0; i < k; ++i) {
      const int s = who[i];
      if (s < 0) continue;
      for (int j = 0; j < k; ++j) ok[i * k + j] = board.fits[s][place[j]];
      for (const Board::Tie& tie : board.ties[s]) {
        if (inBlock[tie.other]) {
          const int j = inBlock[tie.other] - 1;
          if (j < i) inner[i].push_back({j, &tie});
          continue;
        }
        for (int j = 0; j < k; ++j) ok[i * k + j] = ok[i * k + j] && board.Kept(tie, place[j], at[tie.other]);
      }
    }
    deal.fill(-1);
    used.assign(k, 0);
    ways.clear();
    Deal(0);
    for (int i = 0; i < k; ++i) {
      if (who[i] >= 0) inBlock[who[i]] = 0;
    }
    // The arrangement the chain stands on is one of the ways, so there is always one.
    if (ways.empty()) return;
    const auto& chosen = ways[Uniform(source, static_cast<int>(ways.size()))];
    if (m.mixed) {
      for (int i = 0; i < k; ++i) Count(who[i], block[i], -1), Count(who[i], block[chosen[i]], 1);
    }
    for (int i = 0; i < k; ++i) {
      const int to = block[chosen[i]];
      occupant[to] = who[i];
      if (who[i] >= 0) {
        at[who[i]] = to;
        desks[who[i]] = board.Desk(to);
      }
    }
  }
  // Every way to deal occupants i.. onto the places not yet used.
  void Deal(int i) {
    const int k = static_cast<int>(block.size());
    if (i == k) {
      if (m.mixed) {
        // Whether some colouring still fits depends on the whole class: the counts off the
        // pattern, moved for the block's students alone and put back.
        for (int x = 0; x < k; ++x) {
          if (deal[x] != x) Count(who[x], block[x], -1), Count(who[x], block[deal[x]], 1);
        }
        const bool fits = Fits();
        for (int x = 0; x < k; ++x) {
          if (deal[x] != x) Count(who[x], block[deal[x]], -1), Count(who[x], block[x], 1);
        }
        if (!fits) return;
      }
      ways.push_back(deal);
      return;
    }
    for (int j = 0; j < k; ++j) {
      if (used[j] || !ok[i * k + j]) continue;
      bool keeps = true;
      for (const auto& [e, tie] : inner[i]) {
        if (!(keeps = board.Kept(*tie, block[j], block[deal[e]]))) break;
      }
      if (!keeps) continue;
      used[j] = 1;
      deal[i] = j;
      Deal(i + 1);
      used[j] = 0;
    }
  }
  // k places chosen uniformly, k = 2, 3 or 4; or the desks of a window of 2 x 2, 1 x 3 or 3 x 1
  // desks placed uniformly in the room. Either way the choice does not depend on the arrangement.
  void Block() {
    std::vector<int>& place = picked;
    place.clear();
    if (Uniform(source, 2) == 0) {
      const int k = std::min(board.places, 2 + Uniform(source, 3));
      for (int i = 0; i < k; ++i) {
        std::swap(order[i], order[i + Uniform(source, board.places - i)]);
        place.push_back(order[i]);
      }
    } else {
      static constexpr int kShapes[3][2] = {{2, 2}, {1, 3}, {3, 1}};
      const auto& shape = kShapes[Uniform(source, 3)];
      const int top = Uniform(source, std::max(1, rows - shape[0] + 1));
      const int left = Uniform(source, std::max(1, columns - shape[1] + 1));
      for (int r = top; r < std::min(rows, top + shape[0]); ++r) {
        for (int c = left; c < std::min(columns, left + shape[1]); ++c) {
          if (deskAt[r * columns + c] >= 0) place.push_back(deskAt[r * columns + c]);
        }
      }
    }
    Block(place);
  }
  // Boys and girls: offs[row][c], the students of that row off the pattern if the row is
  // coloured the c-th way (for Side, the row starting either way; otherwise the whole room
  // coloured either way).
  std::vector<std::array<int, 2>> offs;
  void Count(int s, int place, int sign) {
    const int d = board.Desk(place);
    if (s < 0 || d < 0 || m.sex[s] == 0) return;
    const auto& off = offDesk[(m.sex[s] - 1) * board.deskCount + d];
    offs[m.desks[d].first][0] += sign * off[0];
    offs[m.desks[d].first][1] += sign * off[1];
  }
  // [sex * desks + desk][c]: whether a boy (sex 0) or a girl (sex 1) there is off the pattern
  // when the row or room is coloured the c-th way.
  std::vector<std::array<int, 2>> offDesk;
  void CountDesks() {
    offDesk.assign(2 * board.deskCount, {0, 0});
    for (int sex = 0; sex < 2; ++sex) {
      for (int d = 0; d < board.deskCount; ++d) {
        const seats::Seat desk = m.desks[d];
        for (int c = 0; c < 2; ++c) {
          const uint64_t colouring = m.pattern == Pattern::Side ? uint64_t(c) << desk.first : uint64_t(c);
          offDesk[sex * board.deskCount + d][c] = Colour(m.pattern, desk, colouring) != sex;
        }
      }
    }
  }
  bool Fits() const {
    int a = 0, b = 0;
    for (const auto& row : offs) {
      if (m.pattern == Pattern::Side) {
        a += std::min(row[0], row[1]);
      } else {
        a += row[0], b += row[1];
      }
    }
    return a <= m.offPattern || (m.pattern != Pattern::Side && b <= m.offPattern);
  }
  void CountAll() {
    offs.assign(rows, {0, 0});
    if (!m.mixed) return;
    for (int s = 0; s < m.students; ++s) Count(s, at[s], 1);
  }
  int rows = 0, columns = 0;
  std::vector<int> deskAt;  // [row * columns + column]: the desk there, -1 for none
  static constexpr int kMostBlock = 4;
  std::vector<int> block, who, picked;
  std::array<int, kMostBlock> deal{};
  std::vector<std::array<int, kMostBlock>> ways;
  std::vector<char> ok, used;
  std::vector<std::vector<std::pair<int, const Board::Tie*>>> inner;  // per occupant: ties to earlier ones
};

Chain::Chain(const Model& m, std::mt19937_64& source, Exact& exact, const Arrangement& start)
    : parts_(new Parts(m, source, exact)) {
  Parts& p = *parts_;
  p.Set(start);
  p.order.resize(p.board.places);
  for (int q = 0; q < p.board.places; ++q) p.order[q] = q;
  p.inBlock.assign(m.students, 0);
  for (const auto& [r, c] : m.desks) {
    p.rows = std::max(p.rows, r + 1);
    p.columns = std::max(p.columns, c + 1);
  }
  p.CountDesks();
  p.CountAll();
  p.deskAt.assign(p.rows * p.columns, -1);
  for (int d = 0; d < p.board.deskCount; ++d) p.deskAt[m.desks[d].first * p.columns + m.desks[d].second] = d;
  p.length = kSweeps * p.board.places;
}

Chain::~Chain() = default;

long Chain::Length() const { return parts_->length; }

bool Chain::Run(long moves, Arrangement* a) {
  Parts& p = *parts_;
  for (long k = 0; k < moves && p.moves < p.length; ++k, ++p.moves) {
    if (Uniform(p.source, kIndependenceEvery) == 0) {
      p.Independence();
    } else {
      p.Block();
    }
  }
  *a = p.desks;
  return p.moves >= p.length;
}

}  // namespace rules
