// Kept programs live in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), under
// corvale/programs/, one file per program: a short header, then the driver's own bytes.
#include "platform/gpu/backend.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/files.h"
#include "platform/gpu/gl.h"

namespace platform {

namespace {

constexpr char kMagic[8] = {'c', 'o', 'r', 'v', 'p', 'r', 'o', 'g'};

struct Header {
  char magic[8];
  uint32_t format;
  uint32_t length;
};

std::string CacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/corvale/programs";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/corvale/programs";
  return "";
}

// Each missing folder of the path in turn; the cache folder's parents may not exist yet.
bool MakeFolders(const std::string& path) {
  std::string error;
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    if (!EnsureDir(path.substr(0, at), &error)) return false;
  }
  return true;
}

uint64_t Fnv1a(uint64_t h, const std::string& s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // A separator, so that ("ab", "c") and ("a", "bc") differ.
  h ^= 0xff;
  h *= 1099511628211ull;
  return h;
}

std::string GlString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  return s ? s : "";
}

}  // namespace

std::string ProgramCacheKey(const std::string& vertex, const std::string& fragment) {
  uint64_t h = 14695981039346656037ull;
  for (const std::string& part :
       {GlString(GL_VENDOR), GlString(GL_RENDERER), GlString(GL_VERSION), vertex, fragment}) {
    h = Fnv1a(h, part);
  }
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return name;
}

bool LoadKeptProgram(const std::string& key, uint32_t program) {
  const std::string folder = CacheFolder();
  std::string file, error;
  if (folder.empty() || !ReadWholeFile(folder + "/" + key, &file, &error)) return false;
  Header header{};
  if (file.size() < sizeof header) return false;
  std::memcpy(&header, file.data(), sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || sizeof header + header.length != file.size()) {
    return false;
  }
  glProgramBinary(program, header.format, file.data() + sizeof header, static_cast<GLsizei>(header.length));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked == GL_TRUE;
}

void KeepProgram(const std::string& key, uint32_t program) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;  // the driver hands out no binaries
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  std::vector<char> bytes(static_cast<size_t>(length));
  GLsizei got = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &got, &format, bytes.data());
  if (got <= 0) return;
  header.format = format;
  header.length = static_cast<uint32_t>(got);

  const std::string folder = CacheFolder();
  if (folder.empty() || !MakeFolders(folder)) return;
  // Replaced whole, so that a reader never sees half a file; two copies of the program keeping
  // the same program at once write the same bytes.
  std::string file(reinterpret_cast<const char*>(&header), sizeof header);
  file.append(bytes.data(), header.length);
  std::string error;
  ReplaceFile(folder + "/" + key, file, &error);
}

}  // namespace platform
