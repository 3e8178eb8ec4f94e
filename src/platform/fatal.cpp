/*
 * Writes messages to stderr and ends the process for callers that cannot go on; LogError puts
 * local time before the text, Exit does not.
 */
#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

void LogError(std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void Fatal(std::string_view text) {
  LogError(text);
  // _Exit skips atexit handlers and static destructors.
  std::_Exit(1);
}

void Exit(std::string_view text, int status) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace platform
