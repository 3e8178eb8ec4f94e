// The teacher's folders and the files saved in them go through storage.js (corvaleStorage), which
// keeps the rosters and the charts in the browser's storage and fills the bar above the picture.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/files/backend.h"

namespace platform {

// clang-format off
EM_JS(void, corvale_storage_open, (const char* rosters, const char* charts), {
  corvaleStorage.open(UTF8ToString(rosters), UTF8ToString(charts));
});

EM_JS(char*, corvale_storage_hand_over, (const char* path), {
  const problem = corvaleStorage.handOver(UTF8ToString(path));
  if (!problem) return 0;
  const size = lengthBytesUTF8(problem) + 1;
  const text = _malloc(size);
  stringToUTF8(problem, text, size);
  return text;
});
// clang-format on

void OpenTeacherFolders(const std::string& rosters, const std::string& charts) {
  corvale_storage_open(rosters.c_str(), charts.c_str());
}

bool HandOverFile(const std::string& path, std::string* error) {
  char* problem = corvale_storage_hand_over(path.c_str());
  if (problem == nullptr) return true;
  *error = problem;
  std::free(problem);
  return false;
}

}  // namespace platform
