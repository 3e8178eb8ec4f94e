#pragma once
// Process-wide modes toggled with F1-F3, and the long-press counters that guard saving and
// restarting a finished chart.
#include <cstdint>

namespace progress {

enum Counter { SaveFlagCounter = 0, NextFlagCounter = 1, allCounters = 2 };

extern bool AutoMode;
extern bool SpeedUp;
extern bool MuteMode;

void ResetCounters();
// Spends the counter: it fires no more until ResetCounters.
void OffCounter(Counter counter);
bool NotYetCounter(Counter counter);
// Once per update tick; true on the tick the hold reaches `threshold`.
bool LongPush(Counter counter, bool held, int64_t threshold);
void ModeShift(bool autoFlag, bool fastFlag, bool muteFlag);

// Re-arms the counter after a failed action: it counts again, and a click is accepted again,
// only after the key has been seen released, so a key still held does not repeat the action.
void ClearCounter(Counter counter);

// For tests: the raw counter value.
int64_t CounterValue(Counter counter);

}  // namespace progress
