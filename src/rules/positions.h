#pragma once
// The sets of desks where groups of students kept apart can sit, counted row by row and drawn
// uniformly (positions.cpp).
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "seats/seats.h"

namespace rules {

// One group: `size` students, no two within `reach` steps of each other (diagonals count as one
// step), on the desks marked in `desks` (by index into the free desks). Groups of one family
// (the same number, and the same reach) are also kept that far from each other: the boys and
// the girls of one rule's group, each on their own colour.
struct Spacing {
  int size = 0, reach = 1;
  std::vector<char> desks;
  int family = -1;  // -1: a family of its own
};

// Counts the ways to give every group a set of desks of its size, the sets disjoint and each
// keeping its group's distance, by a transfer matrix over the rows: a state is the desks each
// group holds in the last `reach` rows, carried with how many of each group are placed so far.
// The count is made a bounded amount at a time (Advance), so that a frame never waits on it all;
// where it pauses changes nothing in what it adds up, nor in what Draw draws.
class Positions {
 public:
  // Sets the count up without counting. `work` bounds the states times the transitions tried;
  // past it the room is not counted.
  Positions(const std::vector<seats::Seat>& desks, std::vector<Spacing> groups, long work = 20'000'000);
  // Counts on for about `steps` more transitions; true once the count is over, made (Counted)
  // or given up past the work allowed.
  bool Advance(long steps);
  // The transitions tried so far, as held against the work allowed.
  long Spent() const { return done_; }
  // The work done so far as a slice counts it: the transitions, and the states made (each a
  // row of counts to clear).
  long Cost() const { return cost_; }
  // False when the room is too wide, the count would take more than the work allowed, or it is
  // not over yet.
  bool Counted() const { return counted_; }
  // How many such choices of sets there are (0 when there is none).
  double Count() const { return count_; }
  // Once counted: draws one of them uniformly: sets[g], the desks of group g, ascending.
  void Draw(std::mt19937_64& source, std::vector<std::vector<int>>* sets) const;

 private:
  struct Layer {
    std::vector<uint64_t> keys;  // the state: each group's masks in its last rows
    // The ways of each state, [size index], perBlock_ states to a block: a layer of many states
    // grows without ever moving what it holds, which would stall the slice that moves it.
    std::vector<std::unique_ptr<double[]>> blocks;
  };
  // The ways to reach state s of the layer, one for each size index.
  double* Ways(Layer& layer, size_t s) const { return &layer.blocks[s / perBlock_][s % perBlock_ * sizes_]; }
  const double* Ways(const Layer& layer, size_t s) const { return &layer.blocks[s / perBlock_][s % perBlock_ * sizes_]; }
  // Adds a state to the layer, with no ways yet.
  void Add(Layer& layer, uint64_t key) const;
  bool Fits(const std::vector<uint32_t>& row, uint64_t key) const;
  // The size indices that can take this row's choice and still be completed in the rows after.
  const std::vector<int>& Live(int r, const std::vector<uint32_t>& row, int add);
  uint64_t Shift(uint64_t key, const std::vector<uint32_t>& row) const;

  bool Kin(size_t g, size_t h) const { return groups_[g].family == groups_[h].family; }
  std::vector<Spacing> groups_;
  std::vector<int> deskAt_;  // [row * width + column]
  int rows_ = 0, width_ = 0;
  std::vector<int> offset_;  // bit offset of group g's masks in a key
  std::vector<int> stride_;  // of group g in a size index
  int sizes_ = 1;
  size_t perBlock_ = 1;  // states to a block of ways
  std::vector<std::vector<std::vector<uint32_t>>> choices_;  // [row][choice][group]: desks taken
  std::vector<std::vector<int>> shift_;                      // [row][choice]: size index added
  std::vector<Layer> layers_;                                // after each row
  std::vector<std::vector<int>> placed_;                     // [size index][group]: placed so far
  std::map<int, std::vector<int>> live_;                     // this row's, by the size index added
  double count_ = 0;
  bool counted_ = false;
  // Where the count stands: the row being counted, the state of the row before and the choice
  // for this row to try next, and what this row has reached so far.
  long work_ = 0, done_ = 0, cost_ = 0;
  bool over_ = false;
  int row_ = 0;
  size_t state_ = 0, choice_ = 0;
  Layer start_, next_;
  std::unordered_map<uint64_t, int> index_;  // next_'s states by key
};

}  // namespace rules
