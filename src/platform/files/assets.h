#pragma once
// The read-only set of files compiled into the program, read by relative path ("font/x.otf").
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The bytes of the file at `path`, or an empty span when the set has no such file.
std::span<const uint8_t> Asset(std::string_view path);

}  // namespace platform
