#pragma once
// The local date and time as text.
#include <string>

namespace platform {

// Now, in local time, formatted as strftime does ("%Y/%m/%d %H:%M:%S").
std::string LocalTimeText(const char* format);

}  // namespace platform
