#pragma once
// Two sources of randomness: one unpredictably seeded for shuffles, and one program-wide
// generator that the effects reseed from the clock before every random integer.
#include <cstdint>
#include <random>

namespace platform {

// Seeded once from std::random_device; used for the seat and roster shuffles.
std::mt19937_64& ShuffleSource();

// The reseedable program-wide generator.
void Reseed(uint64_t seed);
// Uniform in [0, n); 0 when n is 1 or less.
int64_t RandomBelow(int64_t n);
// Uniform in [min, max) (min when the range is empty), after reseeding the program-wide generator
// from the clock, the range and `salt`: the effects' throwaway randomness, such as a spark's place.
int64_t RandomFromClock(int64_t min, int64_t max, int64_t salt);

// Wall-clock time in nanoseconds since the Unix epoch.
int64_t NowNanos();

}  // namespace platform
