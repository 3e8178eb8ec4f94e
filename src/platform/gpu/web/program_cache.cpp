// WebGL hands out no program binaries; the browser keeps its own compiled shaders.
#include "platform/gpu/backend.h"

namespace platform {

std::string ProgramCacheKey(const std::string&, const std::string&) { return ""; }
bool LoadKeptProgram(const std::string&, uint32_t) { return false; }
void KeepProgram(const std::string&, uint32_t) {}

}  // namespace platform
