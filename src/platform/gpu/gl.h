#pragma once
// The one include for OpenGL. Desktop: OpenGL 3.3 core through libepoxy. Browser: WebGL 2, which
// is OpenGL ES 3.0. The GL calls the program makes are common to both; shaders differ only in
// the version line (and ES's default precision), which kGlslHeader carries.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__
constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\n";
#else
constexpr const char* kGlslHeader = "#version 330 core\n";
#endif

}  // namespace platform
