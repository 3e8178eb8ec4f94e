// Reading a PNG file is the same in every edition; only the decoder is the backend's.
#include "platform/files/png.h"

#include <cstdio>

#include "platform/files/files.h"

namespace platform {

namespace {

// Direct calls and work started ahead both come through here, so they report failures alike. The
// decoder sees only bytes, so the path is put before its message.
bool ReadAndDecode(const std::string& path, Pixels* out, std::string* error) {
  std::string file;
  if (!ReadWholeFile(path, &file, error)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  if (!DecodePngNow({bytes, file.size()}, out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

std::string FileKey(const std::string& path) { return "file " + path; }

// The key holds the address and length, not the contents: an equal copy elsewhere finds no work
// started ahead and is decoded afresh.
std::string BytesKey(std::span<const uint8_t> bytes) {
  char key[64];
  std::snprintf(key, sizeof key, "bytes %p %zu", static_cast<const void*>(bytes.data()), bytes.size());
  return key;
}

}  // namespace

bool DecodePngFile(const std::string& path, Pixels* out, std::string* error) {
  // A failed decode started ahead is an answer too: its false is returned without a second try.
  if (bool ok = false; TakeDecodedAhead(FileKey(path), out, error, &ok)) return ok;
  return ReadAndDecode(path, out, error);
}

bool DecodePng(std::span<const uint8_t> bytes, Pixels* out, std::string* error) {
  if (bool ok = false; TakeDecodedAhead(BytesKey(bytes), out, error, &ok)) return ok;
  return DecodePngNow(bytes, out, error);
}

void DecodePngFileAhead(const std::string& path) {
  // The path is captured by value, since the work may run after the caller's string is gone.
  StartDecodeAhead(FileKey(path),
                   [path](Pixels* out, std::string* error) { return ReadAndDecode(path, out, error); });
}

void DecodePngAhead(std::span<const uint8_t> bytes) {
  StartDecodeAhead(BytesKey(bytes),
                   [bytes](Pixels* out, std::string* error) { return DecodePngNow(bytes, out, error); });
}

}  // namespace platform
