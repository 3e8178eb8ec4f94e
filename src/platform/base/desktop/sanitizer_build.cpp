#include "platform/base/desktop/sanitizer_build.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace platform {

void KeepLoadedLibrariesMapped() {
  // Names first: the loader's list must not change while it is being walked.
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        }
        return 0;
      },
      &names);
  // A library opened again with RTLD_NODELETE stays mapped whoever closes it; RTLD_NOLOAD keeps
  // this from loading anything new.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace platform

#ifdef CORVALE_SANITIZE
// Defaults of every program of the sanitizer build, whoever starts it (a test, ctest, a script).
// Leaks are checked at exit. The leak checker's walk of dynamic thread-local storage follows
// stale entries of libraries the GL driver loaded and closed on its threads and crashes; without
// tracking it, those blocks are ordinary heap blocks reachable from the thread, which is right.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:intercept_tls_get_addr=0"; }
#endif
