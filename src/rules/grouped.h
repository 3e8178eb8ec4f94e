#pragma once
// Exactly uniform draws for files whose hard part is a few groups kept apart (grouped.cpp).
#include <memory>
#include <random>

#include "rules/rules.h"

namespace rules {

// The groups kept apart are seated first, on a set of desks drawn uniformly among all the sets
// where they fit (counted row by row); the other students are then drawn as the exact draw does,
// and what is left (old desks, other pairs) is kept by rejection. With 男女, each colouring is
// counted apart, and the students of each sex are counted on their own colour only. The count is
// made a bounded amount at a time (Build), so that the frames keep coming while it is made.
class Grouped {
 public:
  // Finds the groups; nothing is counted yet.
  explicit Grouped(const Model& m);
  ~Grouped();
  Grouped(const Grouped&) = delete;
  Grouped& operator=(const Grouped&) = delete;
  // Counts on for about `steps` more transfer steps; true once the count is made or given up.
  bool Build(long steps);
  // Once built: false when the file has no such group, or the room is too wide or too hard to
  // count.
  bool Usable() const;
  // One attempt; true with an arrangement that keeps every rule.
  bool Try(std::mt19937_64& source, Arrangement* a);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace rules
