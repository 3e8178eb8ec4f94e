#include "progress/progress.h"

namespace progress {

bool AutoMode = false;
bool SpeedUp = false;
bool MuteMode = false;

namespace {
constexpr int64_t kSpent = 0x7FFFFFFFFFFFFFFE;
// Re-armed while the key may still be down: counting starts only after a release.
constexpr int64_t kAwaitRelease = -1;
int64_t counters[allCounters] = {0, 0};
}  // namespace

void ResetCounters() {
  for (int64_t& c : counters) c = 0;
}

void OffCounter(Counter counter) { counters[counter] = kSpent; }

void ClearCounter(Counter counter) { counters[counter] = kAwaitRelease; }

bool NotYetCounter(Counter counter) { return counters[counter] == 0; }

bool LongPush(Counter counter, bool held, int64_t threshold) {
  int64_t& c = counters[counter];
  if (held) {
    // A spent counter stays spent however long the key is held.
    if (c != kSpent && c != kAwaitRelease) c += 1;
  } else if (c == kAwaitRelease || (c > 0 && c < threshold)) {
    c = 0;
  }
  return c == threshold;
}

void ModeShift(bool autoFlag, bool fastFlag, bool muteFlag) {
  if (autoFlag) AutoMode = !AutoMode;
  if (fastFlag) SpeedUp = !SpeedUp;
  if (muteFlag) MuteMode = !MuteMode;
}

int64_t CounterValue(Counter counter) { return counters[counter]; }

}  // namespace progress
