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
// Starts reading and decoding a file the program will soon ask for, on a worker thread where the
// edition has one: the next DecodePngFile of the same path waits for that work and takes its
// result. Start-up uses it to decode the logo while the window and the GL driver are made.
void DecodePngFileAhead(const std::string& path);
// The backend's half of that: reading and decoding with no look at the work started ahead, and
// true, with DecodePngFile's result in *ok, when `path` was started
// ahead (the started work is then used up).
bool DecodePngFileNow(const std::string& path, Pixels* out, std::string* error);
bool TakeDecodedAhead(const std::string& path, Pixels* out, std::string* error, bool* ok);
// PNG encoding, used by the picture generators and screenshots.
bool EncodePngFile(const std::string& path, const Pixels& pixels, std::string* error);

}  // namespace platform
