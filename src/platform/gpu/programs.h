#pragma once
// The GL renderer's shader programs: the four it paints with, one per kind of command, and the
// custom ones modules compile through gpu.h. Each is built from source or taken from the programs
// kept from an earlier run (program_cache.h), with its uniforms looked up once.
#include "platform/gpu/gl.h"

namespace platform {

struct Shader {
  GLuint program = 0;
  GLint projLoc = -1, imageLoc = -1, sizeLoc = -1, coverageLoc = -1;
};

struct PaintPrograms {
  Shader paint;     // shapes and pixels in one command
  Shader fill;      // shapes only
  Shader image;     // pixels of a colour image only
  Shader coverage;  // pixels of a coverage image only
};

// Builds the four; one that does not build is fatal, since nothing could be drawn.
void MakePaintPrograms(PaintPrograms* programs);
void FreePaintPrograms(PaintPrograms* programs);

}  // namespace platform
