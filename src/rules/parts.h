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

// A Metropolis chain over every arrangement and colouring (chain.cpp).
class Chain {
 public:
  Chain(const Model& m, std::mt19937_64& source);
  ~Chain();
  // Runs `steps` moves; true with an arrangement once the chain has run long enough and stands
  // on one that keeps every rule.
  bool Run(long steps, Arrangement* a);
  long Length() const;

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
