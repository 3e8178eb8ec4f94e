#pragma once
// What each edition's GPU layer implements (gpu/desktop/, gpu/web/), one line each. Everything
// else of gpu/ is shared: the draw list, the image lifetimes and the one GL renderer with its shader
// programs, which run on OpenGL 3.3 and WebGL 2 alike (gl.h).
#include "platform/gpu/program_cache.h"

namespace platform {

std::string ProgramCacheKey(const std::string& vertex, const std::string& fragment);  // a kept program's name
bool LoadKeptProgram(const std::string& key, uint32_t program);  // false: nothing usable kept
void KeepProgram(const std::string& key, uint32_t program);      // failing is not an error

}  // namespace platform
