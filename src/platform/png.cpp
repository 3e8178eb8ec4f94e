// Reading a PNG file is the same in every edition; only the decoder is the backend's.
#include "platform/png.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

bool DecodePngFile(const std::string& path, Pixels* out, std::string* error) {
  if (bool ok = false; TakeDecodedAhead(path, out, error, &ok)) return ok;
  return DecodePngFileNow(path, out, error);
}

bool DecodePngFileNow(const std::string& path, Pixels* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!DecodePng(bytes, out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace platform
