#include "platform/gpu/programs.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/base/fatal.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/program_cache.h"

namespace platform {

namespace {

const char* kVertexSource = R"(
layout(location = 0) in vec2 Pos;
layout(location = 1) in vec2 Src;
layout(location = 2) in vec4 Col;
uniform vec4 Proj;  // ndc = pos * Proj.xy + Proj.zw
out vec2 SrcPos;
out vec4 Color;
void main() {
  SrcPos = Src;
  Color = Col;
  gl_Position = vec4(Pos * Proj.xy + Proj.zw, 0.0, 1.0);
}
)";

// A coverage image reads as white with its one channel as the (premultiplied) alpha.
const char* kPaintFragment = R"(
uniform sampler2D Image0;
uniform float Coverage;
in vec2 SrcPos;
in vec4 Color;
out vec4 FragColor;
void main() {
  // Every vertex of a shape says kNoSource, so every pixel of it takes this branch.
  if (SrcPos.x < 0.0) {
    FragColor = Color;
    return;
  }
  vec4 t = texture(Image0, SrcPos);
  FragColor = mix(t, t.rrrr, Coverage) * Color;
}
)";

// The same painting for a command of one kind. A software renderer pays for every instruction
// and branch at every pixel, and the plainest programs (a colour, a texel times a colour) take its
// fast paths: a full-screen fill by `kFillFragment` costs a fraction of one by `kPaintFragment`.
// The fill reads SrcPos, though never to any effect, because the software renderer builds its
// per-triangle set-up code for the inputs a program reads: reading the same ones as the others
// spares a second build of it at start-up, about 7 ms before the first frame.
const char* kFillFragment = R"(
in vec2 SrcPos;
in vec4 Color;
out vec4 FragColor;
void main() {
  FragColor = SrcPos.x + SrcPos.y < -1e30 ? vec4(0.0) : Color;
}
)";

const char* kImageFragment = R"(
uniform sampler2D Image0;
in vec2 SrcPos;
in vec4 Color;
out vec4 FragColor;
void main() {
  FragColor = texture(Image0, SrcPos) * Color;
}
)";

const char* kCoverageFragment = R"(
uniform sampler2D Image0;
in vec2 SrcPos;
in vec4 Color;
out vec4 FragColor;
void main() {
  FragColor = texture(Image0, SrcPos).rrrr * Color;
}
)";

const char* kCustomPrelude = R"(
uniform sampler2D Image0;
uniform vec2 Image0Size;
in vec2 SrcPos;
in vec4 Color;
out vec4 FragColor;
#line 1
)";

// The driver's message for a shader or program that failed.
std::string InfoLog(GLuint object, bool program) {
  GLint len = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
  }
  std::string log(std::max(len, 1), '\0');
  if (program) {
    glGetProgramInfoLog(object, len, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, len, nullptr, log.data());
  }
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log.empty() ? (program ? "shader link error" : "shader compile error") : log;
}

bool CompileStage(GLenum kind, const std::string& source, GLuint* out, std::string* error) {
  GLuint s = glCreateShader(kind);
  const std::string full = kGlslHeader + source;
  const char* text = full.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    *error = InfoLog(s, false);
    glDeleteShader(s);
    return false;
  }
  *out = s;
  return true;
}

// A program compiled and linked from source, handed out as a binary for the next run.
GLuint CompileAndLink(const std::string& fragment, const std::string& key, std::string* error) {
  GLuint vs = 0, fs = 0;
  if (!CompileStage(GL_VERTEX_SHADER, kVertexSource, &vs, error)) return 0;
  if (!CompileStage(GL_FRAGMENT_SHADER, fragment, &fs, error)) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
#ifndef __EMSCRIPTEN__
  glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    *error = InfoLog(p, true);
    glDeleteProgram(p);
    return 0;
  }
  KeepProgram(key, p);
  return p;
}

bool Link(const std::string& fragment, Shader* shader, std::string* error) {
  const std::string key = ProgramCacheKey(std::string(kGlslHeader) + kVertexSource, fragment);
  GLuint p = glCreateProgram();
  if (!LoadKeptProgram(key, p)) {
    // A fresh object: a refused binary may have left this one in any state.
    glDeleteProgram(p);
    p = CompileAndLink(fragment, key, error);
    if (!p) return false;
  }
  shader->program = p;
  shader->projLoc = glGetUniformLocation(p, "Proj");
  shader->imageLoc = glGetUniformLocation(p, "Image0");
  shader->sizeLoc = glGetUniformLocation(p, "Image0Size");
  shader->coverageLoc = glGetUniformLocation(p, "Coverage");
  return true;
}

// The four in the order they are made and released.
std::array<std::pair<Shader*, const char*>, 4> Painting(PaintPrograms* programs) {
  return {{{&programs->paint, kPaintFragment},
           {&programs->fill, kFillFragment},
           {&programs->image, kImageFragment},
           {&programs->coverage, kCoverageFragment}}};
}

}  // namespace

void MakePaintPrograms(PaintPrograms* programs) {
  std::string error;
  for (auto [shader, fragment] : Painting(programs)) {
    if (!Link(fragment, shader, &error)) Fatal(error);
  }
}

void FreePaintPrograms(PaintPrograms* programs) {
  for (auto [shader, fragment] : Painting(programs)) {
    glDeleteProgram(shader->program);
    *shader = Shader{};
  }
}

Shader* CompileShader(std::string_view source, std::string* error) {
  auto* s = new Shader;
  std::string full = kCustomPrelude;
  full.append(source);
  if (!Link(full, s, error)) {
    delete s;
    return nullptr;
  }
  return s;
}

void FreeShader(Shader* shader) {
  if (!shader) return;
  FlushDrawing();  // pending commands may still name it
  glDeleteProgram(shader->program);
  delete shader;
}

}  // namespace platform
