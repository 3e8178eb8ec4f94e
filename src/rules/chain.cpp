// A Markov chain for the rules that the exact draw cannot meet in time.
//
// It walks over the arrangements that keep every rule only, from one the search found. Each move
// is one of two kinds, chosen with fixed chances:
// - a block move: k places (k = 2, 3 or 4, desks or the places of students without one) are
//   chosen uniformly, whatever the arrangement, and their occupants are dealt out again among
//   them uniformly over every way that keeps every rule, the rest of the class staying where it
//   is (a heat-bath move; a two-student swap is the case k = 2). The ways open from an
//   arrangement are the same as from any arrangement they lead to, so going from x to y is as
//   likely as going from y to x.
// - an independence move: one fresh proposal of the exact draw (or, where that draw cannot be
//   used, a uniformly shuffled class), taken when it keeps every rule. Every arrangement that
//   keeps every rule is proposed with one and the same chance, whatever the chain stands on, so
//   this move is symmetric too, and it reaches every such arrangement in one step.
// Both kinds are symmetric, so the uniform law over the arrangements that keep every rule is
// left unchanged; the independence moves make the chain reach every such arrangement from every
// other and, as the chain may stay where it is, aperiodic. So it tends to the uniform law.
// It is read after a fixed number of moves, kSweeps per place, never when some condition is
// first met, which would favour some arrangements. kSweeps is measured by the benchmark
// (`rules_bench --mixing`): on a class of forty under the hardest files of the table, the rows
// the students sit in stop depending on where the chain began well within a quarter of it, and
// tests compare independent chains with full enumerations and with each other. A finite walk
// still remembers its start a little: the result is nearly, not exactly, uniform.
#include <algorithm>
#include <array>

#include "rules/parts.h"

namespace rules {

namespace {

constexpr long kSweeps = 2000;
constexpr int kIndependenceEvery = 16;  // one move in this many is an independence move
constexpr int kMostBlock = 4;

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
      if (exact.Try(source, &proposal) && Keeps(m, proposal)) Set(proposal);
      return;
    }
    std::vector<int> shuffled(board.places, -1);
    for (int s = 0; s < m.students; ++s) shuffled[s] = s;
    std::shuffle(shuffled.begin(), shuffled.end(), source);
    proposal.assign(m.students, -1);
    for (int p = 0; p < board.places; ++p) {
      if (shuffled[p] >= 0) proposal[shuffled[p]] = board.Desk(p);
    }
    if (Keeps(m, proposal)) Set(proposal);
  }

  void Block() {
    const int k = std::min(board.places, 2 + Uniform(source, kMostBlock - 1));
    std::array<int, kMostBlock> place{}, who{};
    for (int i = 0; i < k; ++i) {
      std::swap(order[i], order[i + Uniform(source, board.places - i)]);
      place[i] = order[i];
      who[i] = occupant[place[i]];
      if (who[i] >= 0) inBlock[who[i]] = 1;
    }
    // ok[i][j]: who[i] may sit at place[j] as far as its own rules and the rest of the class go.
    std::array<std::array<bool, kMostBlock>, kMostBlock> ok{};
    struct Inner {
      int i, j;
      const Board::Tie* tie;
    };
    std::vector<Inner> inner;
    for (int i = 0; i < k; ++i) {
      const int s = who[i];
      for (int j = 0; j < k; ++j) ok[i][j] = s < 0 || board.fits[s][place[j]];
      if (s < 0) continue;
      for (const Board::Tie& tie : board.ties[s]) {
        if (inBlock[tie.other]) {
          const int j = static_cast<int>(std::find(who.begin(), who.begin() + k, tie.other) - who.begin());
          if (i < j) inner.push_back({i, j, &tie});
          continue;
        }
        for (int j = 0; j < k; ++j) ok[i][j] = ok[i][j] && board.Kept(tie, place[j], at[tie.other]);
      }
    }
    std::array<int, kMostBlock> deal{};
    for (int i = 0; i < k; ++i) deal[i] = i;
    std::vector<std::array<int, kMostBlock>> ways;
    do {
      bool keeps = true;
      for (int i = 0; i < k && keeps; ++i) keeps = ok[i][deal[i]];
      for (const Inner& n : inner) {
        if (!keeps) break;
        keeps = board.Kept(*n.tie, place[deal[n.i]], place[deal[n.j]]);
      }
      if (keeps && m.mixed) {
        // Whether some colouring still fits depends on the whole class.
        for (int i = 0; i < k; ++i) {
          if (who[i] >= 0) desks[who[i]] = board.Desk(place[deal[i]]);
        }
        keeps = Fitting(m, desks) > 0;
        for (int i = 0; i < k; ++i) {
          if (who[i] >= 0) desks[who[i]] = board.Desk(place[i]);
        }
      }
      if (keeps) ways.push_back(deal);
    } while (std::next_permutation(deal.begin(), deal.begin() + k));
    for (int i = 0; i < k; ++i) {
      if (who[i] >= 0) inBlock[who[i]] = 0;
    }
    if (ways.empty()) return;  // only when the chain stands on a broken arrangement, which it never does
    const auto& chosen = ways[Uniform(source, static_cast<int>(ways.size()))];
    for (int i = 0; i < k; ++i) {
      occupant[place[chosen[i]]] = who[i];
      if (who[i] >= 0) {
        at[who[i]] = place[chosen[i]];
        desks[who[i]] = board.Desk(place[chosen[i]]);
      }
    }
  }
};

Chain::Chain(const Model& m, std::mt19937_64& source, Exact& exact, const Arrangement& start)
    : parts_(new Parts(m, source, exact)) {
  Parts& p = *parts_;
  p.Set(start);
  p.order.resize(p.board.places);
  for (int q = 0; q < p.board.places; ++q) p.order[q] = q;
  p.inBlock.assign(m.students, 0);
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
  if (p.moves < p.length) return false;
  *a = p.desks;
  return true;
}

}  // namespace rules
