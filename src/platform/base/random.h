#pragma once
// Two sources of randomness: one unpredictably seeded for shuffles, and one program-wide
// generator that the effects reseed from the clock before every draw.
#include <cstdint>
#include <random>

namespace platform {

// Seeded once from std::random_device; used for the seat and roster shuffles.
std::mt19937_64& ShuffleSource();

// The reseedable program-wide generator.
void Reseed(uint64_t seed);
// Uniform in [0, n); 0 when n is 1 or less.
int64_t DrawBelow(int64_t n);

// Wall-clock time in nanoseconds since the Unix epoch.
int64_t NowNanos();

}  // namespace platform
