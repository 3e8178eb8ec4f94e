#pragma once
// The one way the program gives up: a dated line on standard error, then exit.
#include <string_view>

namespace platform {

// Writes "YYYY/MM/DD HH:MM:SS text" (local time) to standard error and exits with status 1.
[[noreturn]] void Fatal(std::string_view text);

// Writes the text alone to standard error and exits with `status` (2 for a roster that cannot be opened).
[[noreturn]] void Exit(std::string_view text, int status);

// The dated line without exiting, for errors the program survives.
void LogError(std::string_view text);

}  // namespace platform
