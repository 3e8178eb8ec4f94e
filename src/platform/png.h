#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
};

// PNG decoding; false with a message in *error on failure.
bool DecodePng(std::span<const uint8_t> bytes, Pixels* out, std::string* error);
bool DecodePngFile(const std::string& path, Pixels* out, std::string* error);
// PNG encoding, used by the picture generators and screenshots.
bool EncodePngFile(const std::string& path, const Pixels& pixels, std::string* error);

}  // namespace platform
