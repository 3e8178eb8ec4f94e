#pragma once
// The proposal under every exact draw: students with a set of desks placed with bounded uniform
// choices, the others filled uniformly (sampler.cpp).
#include <random>
#include <vector>

#include "rules/rules.h"

namespace rules {

// Seats the students that are not yet seated on the desks nobody has, uniformly: when the
// students are fewer, each takes a random free desk; when the desks are fewer, each desk takes a
// random student and the rest get none. Either way every way of pairing the two is equally likely.
void FillRest(std::mt19937_64& source, const std::vector<int>& students, const std::vector<int>& desks,
              Arrangement* a);

// One uniform arrangement among those that seat every student with a set of desks at one of them.
//
// Why it is exactly uniform. The students with a set are placed one after another, those with the
// fewest desks first. Student t draws u uniformly from 0..b_t-1, where
//   b_t = |A_t| - (number of earlier students whose set lies inside A_t);
// those earlier students sit on b_t's missing desks for sure, so at most b_t desks of A_t are
// still free. If u is below the number c_t of free desks, the student takes the u-th of them;
// otherwise the whole attempt is rejected. A given placement of all these students thus comes
// out with probability 1/b_1 * 1/b_2 * ..., the same for every placement, because the b_t depend
// only on the sets. (With nested sets, such as front rows only, c_t always equals b_t and nothing
// is rejected.) The other students then fill the remaining desks uniformly, and the number of
// ways to do that is the same whatever the students with a set took (the counts of desks and
// students left do not depend on it). So every arrangement that keeps the desk rules is equally
// likely; rejecting those that break a pairwise rule or an old desk leaves every arrangement that
// keeps all rules equally likely.
//
// Students seated beforehand (`placed`) are left out: their desks count as taken, which only
// lowers c_t, so every placement that avoids those desks stays as likely as any other. Where such
// a student's own desks (`placedSets[s]`) lie inside A_t, one of A_t's desks is surely taken by it,
// and b_t is lowered by one for it as for an earlier student: still a bound on c_t that depends on
// the sets alone.
class Sampler {
 public:
  Sampler(const Model& m, std::vector<std::vector<int>> sets, const std::vector<char>& placed = {},
          const std::vector<std::vector<int>>& placedSets = {});

  bool Possible() const { return possible_; }
  // The log of the number of ways the placements can be drawn.
  double LogWeight() const { return logWeight_; }

  // One attempt from an empty room; true when it keeps every pairwise rule and old desk.
  bool Try(std::mt19937_64& source, Arrangement* a);
  // Seats the students not placed beforehand around those `a` already seats; false when a
  // bounded choice falls outside the free desks. Pairwise rules are left to the caller.
  bool Around(std::mt19937_64& source, Arrangement* a);

 private:
  const Model& m_;
  std::vector<std::vector<int>> sets_;
  std::vector<int> order_, others_, bound_, free_;
  std::vector<bool> taken_;
  bool possible_ = true;
  double logWeight_ = 0;
};

}  // namespace rules
