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
// it runs out of choices (proof.cpp). It looks at the rules on desks and pairs only, a loosening
// of the whole set of rules, so running out is a proof for the whole set too.
class Proof {
 public:
  Proof(const Model& m, std::mt19937_64& source);
  ~Proof();
  enum State { Going, Found, Exhausted };
  State Run(long nodes);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace rules
