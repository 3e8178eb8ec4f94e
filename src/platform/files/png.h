#pragma once
#include <cstdint>
#include <functional>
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
// Starts decoding a picture the program will soon ask for, on a worker thread where the edition
// has one: the next DecodePngFile of the same path, or DecodePng of the same bytes, waits for that
// work and takes its result. Start-up uses them to decode the logo and the icon while the window
// and the GL driver are made. The bytes must stay for the whole run, as the compiled-in assets do.
void DecodePngFileAhead(const std::string& path);
void DecodePngAhead(std::span<const uint8_t> bytes);

// The backend's half of the above. The decoders themselves, with no look at work started ahead:
bool DecodePngNow(std::span<const uint8_t> bytes, Pixels* out, std::string* error);
// Runs `work` on a worker thread, kept under `key` (at once, where there are no threads, or not at
// all: work not started is simply done when asked for).
void StartDecodeAhead(const std::string& key, std::function<bool(Pixels*, std::string*)> work);
// True, with the work's result in *ok, when work was started under `key`; it is used up then.
bool TakeDecodedAhead(const std::string& key, Pixels* out, std::string* error, bool* ok);

// PNG encoding, used by the picture generators and screenshots.
bool EncodePngFile(const std::string& path, const Pixels& pixels, std::string* error);

}  // namespace platform
