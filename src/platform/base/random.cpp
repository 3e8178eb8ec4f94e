/*
 * Keeps two generators, each built on first use, so reseeding the shared one leaves the shuffles'
 * sequence alone.
 */
#include "platform/base/random.h"

#include <chrono>

namespace platform {

std::mt19937_64& ShuffleSource() {
  static std::mt19937_64 source = [] {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    return std::mt19937_64(seq);
  }();
  return source;
}

namespace {
std::mt19937_64& Shared() {
  // Starts from the default seed: until Reseed runs, RandomBelow repeats the same sequence in each
  // run.
  static std::mt19937_64 generator;
  return generator;
}
}  // namespace

void Reseed(uint64_t seed) { Shared().seed(seed); }

int64_t RandomBelow(int64_t n) {
  // A range of one value (or none) has one answer; the distribution is undefined there.
  if (n <= 1) return 0;
  std::uniform_int_distribution<int64_t> dist(0, n - 1);
  return dist(Shared());
}

int64_t RandomFromClock(int64_t min, int64_t max, int64_t salt) {
  // The factors are multiplied as unsigned, so a product past 64 bits wraps instead of being
  // undefined.
  const uint64_t s = static_cast<uint64_t>(NowNanos()) * static_cast<uint64_t>(max - min) *
                     static_cast<uint64_t>(salt + 1);
  Reseed(s);
  // For min 5 and max 8, RandomBelow(3) gives 0 to 2, so the result is 5 to 7.
  return min + RandomBelow(max - min);
}

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace platform
