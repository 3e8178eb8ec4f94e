/*
 * Formats the system clock's current local time.
 */
#include "platform/base/clock.h"

#include <ctime>

namespace platform {

std::string LocalTimeText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  const size_t n = std::strftime(text, sizeof text, format, &local);
  // n is 0 when the result does not fit in text, giving an empty string.
  return std::string(text, n);
}

}  // namespace platform
