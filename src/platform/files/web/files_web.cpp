// Saved files go to the user through storage.js (corvaleStorage), which keeps data/ and output/
// in the browser's storage and fills the bar above the picture.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/files/backend.h"

namespace platform {

// clang-format off
EM_JS(char*, corvale_storage_hand_over, (const char* path), {
  const problem = corvaleStorage.handOver(UTF8ToString(path));
  if (!problem) return 0;
  const size = lengthBytesUTF8(problem) + 1;
  const text = _malloc(size);
  stringToUTF8(problem, text, size);
  return text;
});
// clang-format on

bool HandOverFile(const std::string& path, std::string* error) {
  char* problem = corvale_storage_hand_over(path.c_str());
  if (problem == nullptr) return true;
  *error = problem;
  std::free(problem);
  return false;
}

}  // namespace platform
