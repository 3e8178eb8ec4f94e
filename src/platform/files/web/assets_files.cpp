// The asset set of the page: the page script writes the files into the in-memory file system
// under /assets before the program starts (the single page lays the fallback font after the
// first picture); each is read once and kept for the run.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/files/assets.h"

namespace platform {

std::span<const uint8_t> Asset(std::string_view path) {
  static std::map<std::string, std::vector<uint8_t>, std::less<>> loaded;
  auto it = loaded.find(path);
  if (it == loaded.end()) {
    const std::string file = "/assets/" + std::string(path);
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes;
    if (in) {
      // In one read: byte by byte, the fonts' 8 MB took a good part of the time to the first
      // picture.
      const std::streamoff size = in.tellg();
      in.seekg(0);
      if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
      }
      std::remove(file.c_str());  // the copy in the file system is no longer needed
    } else {
      return {};  // not kept as missing: the page may lay it later
    }
    it = loaded.emplace(std::string(path), std::move(bytes)).first;
  }
  return it->second;
}

}  // namespace platform
