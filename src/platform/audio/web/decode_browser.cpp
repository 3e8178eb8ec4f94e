#include "platform/audio/audio.h"

namespace platform {

bool DecodeAudio(std::span<const uint8_t>, std::vector<int16_t>*, std::string* error) {
  // The browser decodes only asynchronously, into its own buffers.
  *error = "decoding to samples is not available in the browser";
  return false;
}

}  // namespace platform
