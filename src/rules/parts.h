#pragma once
// The pieces of a draw, inside the rules module.
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "rules/rules.h"

namespace rules {

using Clock = std::chrono::steady_clock;

int Uniform(std::mt19937_64& source, int below);
// Steps between two desks, diagonals counted as one.
int Steps(seats::Seat a, seats::Seat b);
// The conditions a proposal does not see: old desks, students kept apart, students kept together.
bool KeepsPairs(const Model& m, const Arrangement& a);
// How many colourings of the Mixed rule the arrangement keeps (0 when it keeps none).
uint64_t Fitting(const Model& m, const Arrangement& a);
// The number of rows the free desks span.
int RowCount(const Model& m);

// Exactly uniform draws over the arrangements that keep every rule, by rejection (exact.cpp).
class Exact {
 public:
  explicit Exact(const Model& m);
  ~Exact();
  // False when the draw cannot be done this way (a proposal that seats nobody, too many colourings).
  bool Usable() const;
  // One attempt; true with an arrangement that keeps every rule.
  bool Try(std::mt19937_64& source, Arrangement* a);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The rules of one student as the search and the chain look them up (board.cpp): the places are
// the desks, then one place for each student left without a desk.
struct Board {
  explicit Board(const Model& m);
  // A rule between two students: kept apart (reach steps or fewer is too close), or together.
  struct Tie {
    int other = 0;
    enum What { Apart, Beside, Near } what = Apart;
    int reach = 1;
    int table = 0;  // which of the tables below answers for this kind of rule
  };
  const Model& m;
  int deskCount = 0, places = 0;
  std::vector<std::vector<Tie>> ties;    // per student, each rule between two students twice
  std::vector<std::vector<char>> fits;   // [student][place]: its own rules allow it there
  int Desk(int place) const { return place < deskCount ? place : -1; }
  bool Kept(const Tie& tie, int place, int otherPlace) const {
    return table[tie.table][static_cast<size_t>(place) * places + otherPlace];
  }
  std::vector<std::pair<int, int>> kinds;  // (what, reach) of each table
  std::vector<std::vector<char>> table;    // [kind][place * places + other place]: kept
  bool Holds(const Tie& tie, int place, int otherPlace) const;
  // The rules of `s` at `place` broken towards the others where `at` puts them.
  int Broken(int s, int place, const std::vector<int>& at) const;

  // The same rules as bitmasks over the students, for the chain's hot replicas, which ask how
  // many rules a student breaks at a place millions of times a draw: with the students at the
  // places close to a place kept as one mask, the count is a popcount. Only with 64 students or
  // fewer, and each pair tied at most once by a kind of rule (as the tie lists count it);
  // otherwise `masked` stays false and the lists above answer. Made by Mask, not by default.
  void Mask();
  bool masked = false;
  std::vector<uint64_t> tied;  // [kind * students + s]: the students s is tied to by that kind
  std::vector<uint64_t> tiedAny;  // [s]: by any kind
  // [kind][place]: the other places close to it for that kind: where a rule kept apart is broken,
  // or where a rule kept together is kept. Empty for the places without a desk.
  std::vector<std::vector<std::vector<int>>> close;
  // Whether the kind keeps students together (broken unless close) rather than apart.
  bool Together(int kind) const { return kinds[kind].first != Tie::Apart; }
};

// A local search for a first arrangement that keeps every rule (search.cpp). What it finds is
// not drawn fairly: it only starts the chain.
class Search {
 public:
  Search(const Model& m, std::mt19937_64& source);
  ~Search();
  // Works `moves` moves; true once it stands on an arrangement that keeps every rule.
  bool Run(long moves, Arrangement* a);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// A Markov chain over the arrangements that keep every rule, started from one of them; its moves
// keep the uniform law and reach every such arrangement (chain.cpp).
class Chain {
 public:
  // `exact` is the exact draw's proposal, used by the chain's independence moves; it must outlive
  // the chain.
  // Replica exchange: `hot` replicas beside the chain, their betas spaced evenly in the logarithm
  // from `coldest` down to `hottest`, each making `steps` moves to the chain's one.
  struct Ladder {
    int hot = 0;
    double coldest = 0, hottest = 0;
    int steps = 0;
    // Count the rules the hot replicas break tie by tie even where the board's masks could: the
    // same walk, more slowly (for tests).
    bool plain = false;
  };
  // The ladder used for this class and rules: none where the rules between students are few.
  static Ladder For(const Model& m);
  // `ladder` null: the one For gives.
  Chain(const Model& m, std::mt19937_64& source, Exact& exact, const Arrangement& start,
        const Ladder* ladder = nullptr);
  ~Chain();
  // Runs up to `moves` moves, and gives the arrangement it stands on; true once the chain has
  // made its full length.
  bool Run(long moves, Arrangement* a);
  // The moves the chain makes before it is read, for this class and room.
  long Length() const;
  static constexpr long kSweeps = 500;  // moves per place before the chain is read
  // Measured by `rules_bench --mixing` on a class of forty: files with fewer rules between students
  // than kTightPairs per place forget their start within kSweeps without hot replicas; the two
  // files above it (two groups of 12 kept apart with both last-time rules, 14 overlapping groups
  // of 8) do not. On the tightest, what it takes is many Metropolis trades near beta 4 to 5, not
  // a long ladder: with six rungs from 5 down to 3 at 16 trades each it stayed far from its start
  // (distance 0.23 at the full length), and hotter rungs did not help; two rungs, 5 and 4, at 192
  // trades each forget it by 256 moves per place (0.13 at 128), half the length. Beta 4 alone
  // hands a seating that keeps every rule down too seldom, beta 6 alone hardly moves.
  static constexpr int kTightPairs = 4;
  static constexpr int kHot = 2, kHotSteps = 192;
  static constexpr double kColdest = 5, kHottest = 4;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// A depth-first search over the students that rules name, which proves that nothing fits when
// it runs out of choices (proof.cpp). With 男女 it keeps to the model's offPattern; without, or
// on a room with too many colourings for it (CountsOff false), it looks at the rules on desks and
// pairs only, a loosening of the whole set of rules, so running out is a proof for the whole set
// too.
class Proof {
 public:
  Proof(const Model& m, std::mt19937_64& source);
  ~Proof();
  enum State { Going, Found, Exhausted };
  State Run(long nodes);
  bool CountsOff() const;
  // Whether the number allowed off the pattern ever cut the search short; when it did not, running
  // out proves that nothing fits however many sit off it.
  bool OffMattered() const;
  // Once Found: every student's desk, keeping every rule when CountsOff (or without 男女).
  const Arrangement& Seating() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Once the whole file is proven impossible, the line that no seating keeps on its own, or else
// the pair of lines, searched a slice at a time and within a bound (culprit.cpp).
class Culprit {
 public:
  Culprit(const std::vector<Rule>& rules, const std::vector<std::string>& roster, const seats::Grid& grid,
          const Chart* previous, uint64_t seed);
  ~Culprit();
  // Works for about `seconds`; true once the answer is known.
  bool Step(double seconds);
  // The lines to blame: one, two, or none when no line or pair is impossible on its own (or the
  // bound ran out first).
  const std::vector<int>& Lines() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace rules
