/*
 * Writes messages to standard error and, in the calls that give up, ends the process at once.
 */
#include "platform/base/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/clock.h"

namespace platform {

void LogError(std::string_view text) {
  const std::string stamp = LocalTimeText("%Y/%m/%d %H:%M:%S");
  // A string_view need not end in a null, so its length is passed as the precision.
  std::fprintf(stderr, "%s %.*s\n", stamp.c_str(), static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void Fatal(std::string_view text) {
  LogError(text);
  // Skips destructors and atexit handlers.
  std::_Exit(1);
}

void Exit(std::string_view text, int status) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace platform
