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
//
// Where the rules between students are many (kTightPairs per place or more), the arrangements
// that keep them all lie in islands that neither kind of move leaves in the chain's length: the
// exact draw's proposals are practically never taken there, and a block finds no other way. There
// the chain is replica 0 of a replica exchange (parallel tempering). Hot replicas 1..K walk over
// every arrangement of the class, the rules broken or not, each under the weight
// exp(-beta_k * broken), where broken counts the rules an arrangement breaks and is 0 exactly
// where it keeps them all; beta falls from replica to replica, and replica 0 has beta infinite
// (the uniform law over the arrangements that keep every rule). A hot replica's move is a
// Metropolis trade of two places' occupants, so each keeps its own weight, and trades reach every
// arrangement. Neighbouring replicas i, j trade their arrangements with chance
// min(1, exp((beta_i - beta_j) * (broken_i - broken_j))); with replica 0 that is 1 when the
// other's arrangement keeps every rule and 0 otherwise. The pairs are offered in a fixed turn,
// (0, 1), (2, 3), ... after even moves and (1, 2), (3, 4), ... after odd ones, not by chance:
// each offer keeps the product of the replicas' laws on its own, so any fixed order of offers
// does too. Every move keeps that product, whose part for replica 0 is the uniform law over the
// arrangements that keep every rule, and each replica alone reaches every arrangement of its own
// (replica 0 by its independence moves), so the whole tends to that product and replica 0, read
// as before, to the uniform law. Hot replicas cross the barriers between the islands: broken
// rules cost them little, and what they find flows down the ladder. How a hot replica counts its
// broken rules (tie by tie, or by the board's masks) changes only how fast it does, never the
// count, so it changes nothing of the above.
//
// It is read after a fixed number of moves, kSweeps per place (for each replica), never when some
// condition is first met, which would favour some arrangements. kSweeps and the ladder rest on
// `rules_bench --mixing`: on a class of forty under the chain's files of the benchmark, chains
// from two different starts end with the students in rows that differ no more than the number of
// chains explains, at half the length or sooner (the tightest file, 14 overlapping groups of 8
// kept apart, by 256 moves per place; the others by 64 to 256). A finite walk still
// remembers its start a little: the result is nearly, not exactly, uniform.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "rules/parts.h"

namespace rules {

namespace {

constexpr int kIndependenceEvery = 16;  // one move in this many is an independence move

// The hot replicas' own random numbers (xoshiro256**): they take two a trade, millions a draw,
// where the draw's generator spent more time refilling its state than the trades took. Seeded
// from the draw's source, so a draw still follows from its seed alone.
class Fast {
 public:
  explicit Fast(std::mt19937_64& from) {
    for (uint64_t& x : s_) x = from();
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the one state it never leaves
  }
  uint64_t operator()() {
    const uint64_t out = std::rotl(s_[1] * 5, 7) * 9, t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 45);
    return out;
  }
  double Real() { return static_cast<double>((*this)() >> 11) * 0x1.0p-53; }  // uniform in [0, 1)

 private:
  uint64_t s_[4];
};

// Ones in a mask: one instruction where the target has it, a few shifts where the build does
// not assume it (a call into the compiler's library would cost more than the rest of a trade).
int Ones(uint64_t x) {
#if defined(__POPCNT__) || defined(__wasm__)
  return std::popcount(x);
#else
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return static_cast<int>((x * 0x0101010101010101) >> 56);
#endif
}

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
  void Count(int s, int place, int sign) { Count(offs, s, place, sign); }
  void Count(std::vector<std::array<int, 2>>& into, int s, int place, int sign) const {
    const int d = board.Desk(place);
    if (s < 0 || d < 0 || m.sex[s] == 0) return;
    const auto& off = offDesk[(m.sex[s] - 1) * board.deskCount + d];
    into[m.desks[d].first][0] += sign * off[0];
    into[m.desks[d].first][1] += sign * off[1];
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
  bool Fits() const { return Excess(offs) == 0; }
  // The students off the pattern beyond the number allowed, under the colouring with fewest.
  int Excess(const std::vector<std::array<int, 2>>& counts) const {
    int a = 0, b = 0;
    for (const auto& row : counts) {
      if (m.pattern == Pattern::Side) {
        a += std::min(row[0], row[1]);
      } else {
        a += row[0], b += row[1];
      }
    }
    return std::max(0, (m.pattern == Pattern::Side ? a : std::min(a, b)) - m.offPattern);
  }
  void CountAll() {
    offs.assign(rows, {0, 0});
    if (!m.mixed) return;
    for (int s = 0; s < m.students; ++s) Count(s, at[s], 1);
  }
  // The hot replicas: each walks over every arrangement of the class on the places, whatever the
  // rules, under the weight exp(-beta * broken), broken counting each student at a place its own
  // rules forbid, each rule between two students not kept, and the students off the boys' and
  // girls' pattern beyond the number allowed. Broken is 0 exactly where every rule is kept.
  struct Hot {
    double beta = 0;
    std::vector<int> at, occupant;
    std::vector<std::array<int, 2>> offs;
    int broken = 0, excess = 0;
    std::vector<double> accept;  // [n]: exp(-beta * n), for n up to kTable
    // With the board's masks: [kind * places + place], the students at the places close to it.
    std::vector<uint64_t> around;
  };
  static constexpr int kTable = 64;
  std::vector<Hot> hot;
  std::optional<Fast> fast;  // made with the hot replicas

  // The rules of s at place broken towards the others where h puts them, but for those with skip.
  int Broken(const Hot& h, int s, int place, int skip) const {
    int n = !board.fits[s][place];
    for (const Board::Tie& tie : board.ties[s]) {
      if (tie.other != skip) n += !board.Kept(tie, place, h.at[tie.other]);
    }
    return n;
  }
  // The rules between s at x and t at y broken.
  int Between(int s, int x, int t, int y) const {
    int n = 0;
    if (board.masked) {
      if (!(board.tiedAny[s] >> t & 1)) return 0;
      for (int k = 0; k < kinds; ++k) {
        n += (board.tied[k * m.students + s] >> t & 1) && !board.table[k][static_cast<size_t>(x) * board.places + y];
      }
      return n;
    }
    for (const Board::Tie& tie : board.ties[s]) {
      if (tie.other == t) n += !board.Kept(tie, x, y);
    }
    return n;
  }
  // The same as Broken from the masks: the rules of s at place broken towards the students not
  // in skip.
  int Masked(const Hot& h, int s, int place, uint64_t skip) const {
    int n = !board.fits[s][place];
    for (int k = 0; k < kinds; ++k) {
      const uint64_t tied = board.tied[k * m.students + s] & ~skip;
      const uint64_t close = tied & h.around[k * board.places + place];
      n += Ones(board.Together(k) ? tied ^ close : close);
    }
    return n;
  }
  // The masks of who sits close to each place, from where h puts everyone.
  void Surround(Hot& h) const {
    h.around.assign(static_cast<size_t>(kinds) * board.places, 0);
    for (int s = 0; s < m.students; ++s) {
      for (int k = 0; k < kinds; ++k) {
        for (int x : board.close[k][h.at[s]]) h.around[k * board.places + x] |= uint64_t(1) << s;
      }
    }
  }
  // s and t trade places p and q (t may be none): each leaves the masks of the places close to
  // where it was and joins those close to where it goes, one exclusive or for both.
  void Move(Hot& h, int p, int q, uint64_t both) const {
    for (int k = 0; k < kinds; ++k) {
      uint64_t* around = h.around.data() + k * board.places;
      for (int x : board.close[k][p]) around[x] ^= both;
      for (int x : board.close[k][q]) around[x] ^= both;
    }
  }
  void Reckon(Hot& h) {
    h.offs.assign(rows, {0, 0});
    h.broken = 0;
    if (board.masked) Surround(h);
    for (int s = 0; s < m.students; ++s) {
      h.broken += board.masked ? !board.fits[s][h.at[s]] + Masked(h, s, h.at[s], 0)
                               : 2 * !board.fits[s][h.at[s]] + board.Broken(s, h.at[s], h.at);
      if (m.mixed) Count(h.offs, s, h.at[s], 1);
    }
    h.broken /= 2;  // each rule between two students was counted from both sides
    h.excess = m.mixed ? Excess(h.offs) : 0;
    h.broken += h.excess;
  }
  // A Metropolis move: the occupants of two places chosen uniformly trade places, taken with
  // chance min(1, exp(-beta * change)). The choice is symmetric, so the weight is kept; trades
  // reach every arrangement, so each hot replica reaches every arrangement on its own.
  void Step(Hot& h) {
    // Both places from one draw: any law over the pairs that does not look at the arrangement
    // keeps the move symmetric, so the tiny unevenness of a multiply-shift does no harm.
    const uint64_t r = (*fast)();
    const int p = static_cast<int>(((r & 0xffffffff) * board.places) >> 32);
    int q = static_cast<int>(((r >> 32) * (board.places - 1)) >> 32);
    q += q >= p;
    if (board.masked && !m.mixed) {
      Lean(h, p, q);
    } else {
      Trade(h, p, q);
    }
  }
  // Trade with the masks and without boys and girls, the common case, kept lean: it is nearly
  // all the time a tight file's draw takes.
  std::vector<char> allowed;  // [student * places + place]: the board's fits, in one piece
  std::vector<char> together;  // [kind]: keeps students together
  void Lean(Hot& h, int p, int q) {
    int s = h.occupant[p], t = h.occupant[q];
    if (s < 0) std::swap(p, q), std::swap(s, t);
    if (s < 0) return;
    const int places = board.places, students = m.students;
    const uint64_t bs = uint64_t(1) << s, bt = t >= 0 ? uint64_t(1) << t : 0;
    // A student breaks a rule of its own where it is not allowed; these count as before.
    int change = allowed[s * places + p] - allowed[s * places + q];
    if (t >= 0) change += allowed[t * places + q] - allowed[t * places + p];
    for (int k = 0; k < kinds; ++k) {
      const uint64_t* around = h.around.data() + k * places;
      const uint64_t ts = board.tied[k * students + s] & ~bt;
      int d = Ones(ts & around[q]) - Ones(ts & around[p]);
      if (t >= 0) {
        const uint64_t tt = board.tied[k * students + t] & ~bs;
        d += Ones(tt & around[p]) - Ones(tt & around[q]);
      }
      // Kept apart, a rule is broken by each tied student close; kept together, by each not.
      change += together[k] ? -d : d;
    }
    // The rules between s and t themselves are left out: the two sit on the same two places
    // before and after, and every rule between two students reads their places both ways alike.
    if (change > 0 && fast->Real() >= (change < kTable ? h.accept[change] : std::exp(-h.beta * change))) return;
    h.broken += change;
    Move(h, p, q, bs | bt);
    std::swap(h.occupant[p], h.occupant[q]);
    h.at[s] = q;
    if (t >= 0) h.at[t] = p;
  }
  void Trade(Hot& h, int p, int q) {
    int s = h.occupant[p], t = h.occupant[q];
    if (s < 0) std::swap(p, q), std::swap(s, t);
    if (s < 0) return;
    int change = 0;
    uint64_t both = 0;  // with the masks, the bits of s and t
    if (board.masked) {
      const uint64_t bs = uint64_t(1) << s, bt = t >= 0 ? uint64_t(1) << t : 0;
      both = bs | bt;
      change = Masked(h, s, q, bt) - Masked(h, s, p, bt);
      if (t >= 0) change += Masked(h, t, p, bs) - Masked(h, t, q, bs);
    } else {
      change = Broken(h, s, q, t) - Broken(h, s, p, t);
      if (t >= 0) change += Broken(h, t, p, s) - Broken(h, t, q, s);
    }
    if (t >= 0) change += Between(s, q, t, p) - Between(s, p, t, q);
    int excess = h.excess;
    if (m.mixed) {
      Count(h.offs, s, p, -1), Count(h.offs, s, q, 1);
      Count(h.offs, t, q, -1), Count(h.offs, t, p, 1);
      excess = Excess(h.offs);
      change += excess - h.excess;
    }
    if (change > 0 && fast->Real() >= (change < kTable ? h.accept[change] : std::exp(-h.beta * change))) {
      if (m.mixed) {
        Count(h.offs, s, q, -1), Count(h.offs, s, p, 1);
        Count(h.offs, t, p, -1), Count(h.offs, t, q, 1);
      }
      return;
    }
    h.broken += change;
    h.excess = excess;
    if (board.masked) Move(h, p, q, both);
    std::swap(h.occupant[p], h.occupant[q]);
    h.at[s] = q;
    if (t >= 0) h.at[t] = p;
  }
  // Replicas k and k + 1 trade their arrangements with chance
  // min(1, exp((beta_k - beta_k+1) * (broken_k - broken_k+1))); replica 0 has beta infinite and
  // stands on arrangements that keep every rule, so it takes one only when it keeps every rule.
  void Exchange(int k) {
    if (k == 0) {
      Hot& h = hot[0];
      if (h.broken != 0) return;
      std::swap(at, h.at);
      std::swap(occupant, h.occupant);
      std::swap(offs, h.offs);
      for (int s = 0; s < m.students; ++s) desks[s] = board.Desk(at[s]);
      if (board.masked) Surround(h);
      return;
    }
    Hot& a = hot[k - 1];
    Hot& b = hot[k];
    const double x = (a.beta - b.beta) * (a.broken - b.broken);
    if (x < 0 && fast->Real() >= std::exp(x)) return;
    std::swap(a.at, b.at);
    std::swap(a.occupant, b.occupant);
    std::swap(a.offs, b.offs);
    std::swap(a.around, b.around);
    std::swap(a.broken, b.broken);
    std::swap(a.excess, b.excess);
  }
  int rows = 0, columns = 0, hotSteps = 1, kinds = 0;
  std::vector<int> deskAt;  // [row * columns + column]: the desk there, -1 for none
  static constexpr int kMostBlock = 4;
  std::vector<int> block, who, picked;
  std::array<int, kMostBlock> deal{};
  std::vector<std::array<int, kMostBlock>> ways;
  std::vector<char> ok, used;
  std::vector<std::vector<std::pair<int, const Board::Tie*>>> inner;  // per occupant: ties to earlier ones
};

Chain::Ladder Chain::For(const Model& m) {
  const long pairs = static_cast<long>(m.apart.size() + m.far.size() + m.together.size());
  const long places = std::max<long>(m.students, m.desks.size());
  if (pairs < kTightPairs * places) return {};
  return {kHot, kColdest, kHottest, kHotSteps};
}

Chain::Chain(const Model& m, std::mt19937_64& source, Exact& exact, const Arrangement& start, const Ladder* given)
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
  const Ladder ladder = given ? *given : For(m);
  p.hotSteps = ladder.steps;
  p.hot.resize(ladder.hot);
  if (ladder.hot > 0 && !ladder.plain) p.board.Mask();
  if (ladder.hot > 0) p.fast.emplace(source);
  p.kinds = static_cast<int>(p.board.kinds.size());
  if (p.board.masked && !m.mixed) {  // only the lean trade reads these
    for (int k = 0; k < p.kinds; ++k) p.together.push_back(p.board.Together(k));
    for (int s = 0; s < m.students; ++s) p.allowed.insert(p.allowed.end(), p.board.fits[s].begin(), p.board.fits[s].end());
  }
  for (int k = 0; k < ladder.hot; ++k) {
    Parts::Hot& h = p.hot[k];
    h.beta = ladder.hot == 1 ? ladder.coldest
                             : ladder.coldest * std::pow(ladder.hottest / ladder.coldest, double(k) / (ladder.hot - 1));
    h.accept.resize(Parts::kTable);
    for (int n = 0; n < Parts::kTable; ++n) h.accept[n] = std::exp(-h.beta * n);
    h.at = p.at;
    h.occupant = p.occupant;
    p.Reckon(h);
  }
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
    if (p.hot.empty()) continue;
    for (Parts::Hot& h : p.hot) {
      for (int j = 0; j < p.hotSteps; ++j) p.Step(h);
    }
    // Neighbouring replicas offered a trade in turns: pairs (0, 1), (2, 3), ... after even moves,
    // (1, 2), (3, 4), ... after odd ones.
    for (int k = p.moves & 1; k < static_cast<int>(p.hot.size()); k += 2) p.Exchange(k);
  }
  *a = p.desks;
  return p.moves >= p.length;
}

}  // namespace rules
