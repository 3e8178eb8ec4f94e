#include "platform/gpu/gpu.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/window/app.h"
#include "platform/base/fatal.h"
#include "platform/gpu/gl.h"
#include "platform/gpu/program_cache.h"

namespace platform {

// Pixels live in GL textures with row 0 at the top of the picture. Offscreen images render
// through their own framebuffer with y pointing the same way; the screen is the window's
// framebuffer, whose rows run bottom-up, so its projection flips.
struct Texture {
  GLuint tex = 0;
  GLuint fbo = 0;
  GLuint stencil = 0;
  int w = 0, h = 0;
  bool coverage = false;  // one channel: white with that coverage
};

struct Image {
  Texture* texture = nullptr;  // null for the screen
  bool sub = false;            // a region of another image's texture, which it does not own
  int x0 = 0, y0 = 0, w = 0, h = 0;
  // A screen layer: drawn in logical pixels through `layerMap`, like the screen it mirrors.
  bool screenLike = false;
  ScreenMap layerMap;
  // What has been drawn on a screen layer since it was cleared, in logical pixels (empty when
  // x0 > x1), so compositing it copies every pixel drawn and no more.
  float drawnX0 = 1, drawnY0 = 1, drawnX1 = 0, drawnY1 = 0;
};

struct Shader {
  GLuint program = 0;
  GLint projLoc = -1, imageLoc = -1, sizeLoc = -1, coverageLoc = -1;
};

namespace {

enum class Mode : uint8_t { Paint, StencilInvert, StencilCover, Custom, Clear };

struct GpuVertex {
  float x, y, u, v, r, g, b, a;
};

constexpr int kMaxUniforms = 4;

// One draw call: a run of indices sharing target, texture, mode and shader.
struct Command {
  Image* target;
  GLuint texture;
  Mode mode;
  Shader* shader;
  uint32_t vtxOffset;
  uint32_t idxOffset;
  uint32_t idxCount;
  uint32_t vtxCount;
  int uniformCount;
  const char* uniformNames[kMaxUniforms];
  float uniformValues[kMaxUniforms];
  float sourceW, sourceH;
  bool coverage;  // the texture is a coverage image
  uint8_t content;  // kShapes and/or kPixels: what its vertices read
};

// What a paint command's vertices read: shapes read nothing (kNoSource), text and pictures read
// their texture. A command that holds only one kind is drawn by a program that does only that.
constexpr uint8_t kShapes = 1, kPixels = 2;

Image screenImage;
Shader paintShader;     // shapes and pixels in one command
Shader fillShader;      // shapes only
Shader imageShader;     // pixels of a colour image only
Shader coverageShader;  // pixels of a coverage image only
GLuint vao = 0, vbo = 0, ebo = 0;
size_t vboCapacity = 0, eboCapacity = 0;

std::vector<GpuVertex> vertices;
std::vector<uint32_t> indices;
std::vector<Command> commands;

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

// The programs GpuInit makes and GpuShutdown releases.
std::array<std::pair<Shader*, const char*>, 4> PaintPrograms() {
  return {{{&paintShader, kPaintFragment},
           {&fillShader, kFillFragment},
           {&imageShader, kImageFragment},
           {&coverageShader, kCoverageFragment}}};
}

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

bool IsScreen(const Image* image) { return image->texture == nullptr; }

void EnsureFramebuffer(Texture* t) {
  if (t->fbo) return;
  glGenFramebuffers(1, &t->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->tex, 0);
}

void EnsureStencil(Texture* t) {
  EnsureFramebuffer(t);
  if (t->stencil) return;
  glGenRenderbuffers(1, &t->stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, t->stencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, t->w, t->h);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->stencil);
  glClear(GL_STENCIL_BUFFER_BIT);
}

// Binds the target's framebuffer, viewport, scissor and returns its projection.
void BindTarget(Image* target, float proj[4]) {
  if (IsScreen(target)) {
    const ScreenMap& m = CurrentMap();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m.deviceW, m.deviceH);
    glEnable(GL_SCISSOR_TEST);
    int sx = static_cast<int>(std::lround(m.offX));
    int sy = static_cast<int>(std::lround(m.offY));
    int sw = static_cast<int>(std::lround(kLogicalW * m.scale));
    int sh = static_cast<int>(std::lround(kLogicalH * m.scale));
    glScissor(sx, m.deviceH - sy - sh, sw, sh);
    proj[0] = static_cast<float>(2.0 * m.scale / m.deviceW);
    proj[1] = static_cast<float>(-2.0 * m.scale / m.deviceH);
    proj[2] = static_cast<float>(2.0 * m.offX / m.deviceW - 1.0);
    proj[3] = static_cast<float>(1.0 - 2.0 * m.offY / m.deviceH);
  } else if (target->screenLike) {
    // Rows bottom-up like the window's framebuffer: pixel centres that fall exactly on a shape's
    // edge are then decided the same way as on the screen, so the layer is the screen's picture.
    const ScreenMap& m = target->layerMap;
    Texture* t = target->texture;
    EnsureFramebuffer(t);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, t->w, t->h);
    glEnable(GL_SCISSOR_TEST);
    int sx = static_cast<int>(std::lround(m.offX));
    int sy = static_cast<int>(std::lround(m.offY));
    int sw = static_cast<int>(std::lround(kLogicalW * m.scale));
    int sh = static_cast<int>(std::lround(kLogicalH * m.scale));
    glScissor(sx, t->h - sy - sh, sw, sh);
    proj[0] = static_cast<float>(2.0 * m.scale / t->w);
    proj[1] = static_cast<float>(-2.0 * m.scale / t->h);
    proj[2] = static_cast<float>(2.0 * m.offX / t->w - 1.0);
    proj[3] = static_cast<float>(1.0 - 2.0 * m.offY / t->h);
  } else {
    Texture* t = target->texture;
    EnsureFramebuffer(t);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, t->w, t->h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(target->x0, target->y0, target->w, target->h);
    proj[0] = 2.0f / t->w;
    proj[1] = 2.0f / t->h;
    proj[2] = -1.0f + 2.0f * target->x0 / t->w;
    proj[3] = -1.0f + 2.0f * target->y0 / t->h;
  }
}

// The GL names of the coverage images (few: the shared atlas).
std::vector<GLuint> coverageTextures;
bool CoverageTexture(GLuint texture) {
  return std::find(coverageTextures.begin(), coverageTextures.end(), texture) != coverageTextures.end();
}

Command& CommandFor(Image* target, GLuint texture, Mode mode, Shader* shader) {
  if (!commands.empty()) {
    Command& last = commands.back();
    if (last.target == target && last.texture == texture && last.mode == mode && last.shader == shader &&
        mode == Mode::Paint) {
      return last;
    }
  }
  Command c{};
  c.target = target;
  c.texture = texture;
  c.mode = mode;
  c.shader = shader;
  c.vtxOffset = static_cast<uint32_t>(vertices.size());
  c.idxOffset = static_cast<uint32_t>(indices.size());
  c.coverage = CoverageTexture(texture);
  commands.push_back(c);
  return commands.back();
}

void Append(Command& c, const GpuVertex* vs, size_t nv, const uint32_t* is, size_t ni) {
  uint32_t base = c.vtxCount;
  vertices.insert(vertices.end(), vs, vs + nv);
  for (size_t i = 0; i < ni; ++i) indices.push_back(static_cast<uint32_t>(is[i] + base));
  c.vtxCount += static_cast<uint32_t>(nv);
  c.idxCount += static_cast<uint32_t>(ni);
}

GLuint TextureOf(Image* source) { return source && source->texture ? source->texture->tex : 0; }

void TexSize(Image* source, float* w, float* h) {
  *w = source && source->texture ? static_cast<float>(source->texture->w) : 1.0f;
  *h = source && source->texture ? static_cast<float>(source->texture->h) : 1.0f;
}

// Converts caller vertices (source in pixels) into GPU vertices (normalised source).
void Convert(std::span<const Vertex> in, Image* source, bool premultiply, std::vector<GpuVertex>* out) {
  float tw, th;
  TexSize(source, &tw, &th);
  out->clear();
  for (const Vertex& v : in) {
    float a = v.a;
    float r = v.r, g = v.g, b = v.b;
    if (premultiply) {
      // Straight colours: an alpha outside 0..1 (a spark past the top edge) would brighten or
      // darken what lies under it, so it is clamped.
      a = std::clamp(a, 0.0f, 1.0f);
      r *= a;
      g *= a;
      b *= a;
    }
    out->push_back({v.dstX, v.dstY, v.srcX / tw, v.srcY / th, r, g, b, a});
  }
}

std::vector<GpuVertex> scratch;

void NoteDrawn(Image* target, std::span<const GpuVertex> vs) {
  if (!target->screenLike) return;
  for (const GpuVertex& v : vs) {
    target->drawnX0 = std::min(target->drawnX0, v.x);
    target->drawnY0 = std::min(target->drawnY0, v.y);
    target->drawnX1 = std::max(target->drawnX1, v.x);
    target->drawnY1 = std::max(target->drawnY1, v.y);
  }
}

void Submit(Image* target, Image* source, std::span<const uint32_t> idx, Mode mode) {
  if (mode != Mode::StencilCover) NoteDrawn(target, scratch);
  Command& c = CommandFor(target, TextureOf(source), mode, nullptr);
  if (!scratch.empty()) c.content |= scratch[0].u < 0 ? kShapes : kPixels;
  Append(c, scratch.data(), scratch.size(), idx.data(), idx.size());
}

// The window's stencil is cleared only in a frame that fills an even-odd shape on it, when the
// first one is drawn: on a software renderer a clear is a pass over every pixel, and most frames
// need none. The window's stencil usually shares its words with a depth buffer nobody asked for;
// clearing the stencil alone would make the renderer keep the depth bits of every pixel one by
// one, so both are cleared, which is a plain fill.
bool screenStencilCleared = false;

void ClearScreenStencil() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glClearStencil(0);
  glStencilMask(0xff);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  screenStencilCleared = true;
}

// Each command's indices count from its own first vertex. WebGL 2 has no base-vertex draws, so
// the attributes are pointed at that vertex instead: the same one draw call per command on both
// editions.
void PointAttributesAt(uint32_t firstVertex) {
  const uintptr_t base = static_cast<uintptr_t>(firstVertex) * sizeof(GpuVertex);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(base));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(base + 8));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(base + 16));
}

void UploadBuffers() {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  size_t vbytes = vertices.size() * sizeof(GpuVertex);
  if (vbytes > vboCapacity) {
    vboCapacity = std::max(vbytes, vboCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, vboCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, vertices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  size_t ibytes = indices.size() * sizeof(uint32_t);
  if (ibytes > eboCapacity) {
    eboCapacity = std::max(ibytes, eboCapacity * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, eboCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, indices.data());
}

}  // namespace

void GpuInit() {
  std::string error;
  for (auto [shader, fragment] : PaintPrograms()) {
    if (!Link(fragment, shader, &error)) Fatal(error);
  }
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ebo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  PointAttributesAt(0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  screenImage.w = kLogicalW;
  screenImage.h = kLogicalH;
  vertices.reserve(1 << 16);
  indices.reserve(1 << 17);
  commands.reserve(256);
}

void GpuShutdown() {
  FlushDrawing();
  for (auto [shader, fragment] : PaintPrograms()) {
    glDeleteProgram(shader->program);
    *shader = Shader{};
  }
  glDeleteBuffers(1, &ebo);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  vao = vbo = ebo = 0;
  vboCapacity = eboCapacity = 0;
  std::vector<GpuVertex>().swap(vertices);
  std::vector<uint32_t>().swap(indices);
  std::vector<Command>().swap(commands);
  std::vector<GpuVertex>().swap(scratch);
}

Image* Screen() { return &screenImage; }

// One texture with nearest sampling and clamped edges, as every image of the program has. A
// blank one is cleared by the GPU rather than uploaded from a buffer of zeros: a large blank image
// then costs no second copy of its size in memory, nor the time to fill and send it.
static Image* MakeImage(int w, int h, bool coverage, const uint8_t* premultiplied) {
  auto* t = new Texture;
  t->w = w;
  t->h = h;
  t->coverage = coverage;
  glGenTextures(1, &t->tex);
  glBindTexture(GL_TEXTURE_2D, t->tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (coverage) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied);
  }
  if (!premultiplied) {
    EnsureFramebuffer(t);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (coverage) coverageTextures.push_back(t->tex);
  auto* img = new Image;
  img->texture = t;
  img->w = w;
  img->h = h;
  return img;
}

Image* NewImage(int w, int h) { return MakeImage(w, h, false, nullptr); }

Image* NewCoverageImage(int w, int h) { return MakeImage(w, h, true, nullptr); }

// c * a / 255 rounded to nearest, without a division: exact for every c, a in 0..255.
static inline uint8_t Premultiply(unsigned c, unsigned a) {
  const unsigned t = c * a + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

static void PremultiplyInto(const uint8_t* rgba, uint8_t* out, size_t size) {
  for (size_t i = 0; i < size; i += 4) {
    const unsigned a = rgba[i + 3];
    out[i] = Premultiply(rgba[i], a);
    out[i + 1] = Premultiply(rgba[i + 1], a);
    out[i + 2] = Premultiply(rgba[i + 2], a);
    out[i + 3] = static_cast<uint8_t>(a);
  }
}

Image* NewImageRGBA(int w, int h, const uint8_t* rgba) {
  // Left uninitialised: every byte is written, and zeroing first costs as much again.
  const size_t size = static_cast<size_t>(w) * h * 4;
  std::unique_ptr<uint8_t[]> pm(new uint8_t[size]);
  PremultiplyInto(rgba, pm.get(), size);
  return MakeImage(w, h, false, pm.get());
}

Image* NewImageRGBAConsuming(int w, int h, uint8_t* rgba) {
  PremultiplyInto(rgba, rgba, static_cast<size_t>(w) * h * 4);
  return MakeImage(w, h, false, rgba);
}

Image* SubImage(Image* parent, int x0, int y0, int x1, int y1) {
  auto* img = new Image;
  img->texture = parent->texture;
  img->sub = true;
  img->x0 = x0;
  img->y0 = y0;
  img->w = x1 - x0;
  img->h = y1 - y0;
  return img;
}

void ImageOrigin(const Image* image, int* x, int* y) {
  *x = image->x0;
  *y = image->y0;
}
int ImageWidth(const Image* image) { return image->w; }
int ImageHeight(const Image* image) { return image->h; }

double TargetScale(const Image* target) {
  if (target->screenLike) return target->layerMap.scale;
  return IsScreen(target) ? CurrentMap().scale : 1.0;
}

void TargetToDevice(const Image* target, double x, double y, double* dx, double* dy) {
  if (IsScreen(target) || target->screenLike) {
    LogicalToDevice(target->screenLike ? target->layerMap : CurrentMap(), x, y, dx, dy);
  } else {
    *dx = x;
    *dy = y;
  }
}

void DeviceToTarget(const Image* target, double dx, double dy, double* x, double* y) {
  if (IsScreen(target) || target->screenLike) {
    const ScreenMap& m = target->screenLike ? target->layerMap : CurrentMap();
    *x = (dx - m.offX) / m.scale;
    *y = (dy - m.offY) / m.scale;
  } else {
    *x = dx;
    *y = dy;
  }
}

void DrawTriangles(Image* target, std::span<const Vertex> vs, std::span<const uint32_t> is, Image* source,
                   FillRule rule) {
  if (vs.empty() || is.empty()) return;
  Convert(vs, source, true, &scratch);
  if (rule == FillRule::PaintAll) {
    Submit(target, source, is, Mode::Paint);
    return;
  }
  // Even-odd: flip the stencil once per covering triangle, then paint the bounding box where
  // the count is odd, clearing the stencil on the way. The cover takes the first vertex's
  // colour and source: every even-odd shape of the program is one colour.
  if (!IsScreen(target)) EnsureStencil(target->texture);
  Submit(target, source, is, Mode::StencilInvert);
  float x0 = vs[0].dstX, x1 = x0, y0 = vs[0].dstY, y1 = y0;
  for (const Vertex& v : vs) {
    x0 = std::min(x0, v.dstX);
    x1 = std::max(x1, v.dstX);
    y0 = std::min(y0, v.dstY);
    y1 = std::max(y1, v.dstY);
  }
  Vertex c = vs[0];
  Vertex quad[4] = {c, c, c, c};
  quad[0].dstX = x0; quad[0].dstY = y0;
  quad[1].dstX = x1; quad[1].dstY = y0;
  quad[2].dstX = x1; quad[2].dstY = y1;
  quad[3].dstX = x0; quad[3].dstY = y1;
  static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  Convert(quad, source, true, &scratch);
  Submit(target, source, kQuad, Mode::StencilCover);
}

void DrawTrianglesPremultiplied(Image* target, std::span<const Vertex> vs, std::span<const uint32_t> is,
                                Image* source) {
  if (vs.empty() || is.empty()) return;
  Convert(vs, source, false, &scratch);
  Submit(target, source, is, Mode::Paint);
}

void DrawImage(Image* target, Image* source, const Affine& placement, ColorScale scale) {
  float w = static_cast<float>(source->w), h = static_cast<float>(source->h);
  float sx = static_cast<float>(source->x0), sy = static_cast<float>(source->y0);
  Vertex q[4];
  const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    double x, y;
    placement.Apply(corners[i][0], corners[i][1], &x, &y);
    q[i] = {static_cast<float>(x), static_cast<float>(y), sx + static_cast<float>(corners[i][0]),
            sy + static_cast<float>(corners[i][1]), scale.r, scale.g, scale.b, scale.a};
  }
  static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  DrawTrianglesPremultiplied(target, q, kQuad, source);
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
  FlushDrawing();
  glDeleteProgram(shader->program);
  delete shader;
}

void DrawShaderRect(Image* target, Shader* shader, const Affine& placement,
                    std::span<const std::pair<const char*, float>> uniforms, Image* source) {
  float w = static_cast<float>(source->w), h = static_cast<float>(source->h);
  GpuVertex q[4];
  const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    double x, y;
    placement.Apply(corners[i][0], corners[i][1], &x, &y);
    // The shader gets source positions in pixels, not normalised.
    q[i] = {static_cast<float>(x), static_cast<float>(y), source->x0 + corners[i][0],
            source->y0 + corners[i][1], 1, 1, 1, 1};
  }
  static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  Command& c = CommandFor(target, TextureOf(source), Mode::Custom, shader);
  c.uniformCount = static_cast<int>(std::min<size_t>(uniforms.size(), kMaxUniforms));
  for (int i = 0; i < c.uniformCount; ++i) {
    c.uniformNames[i] = uniforms[i].first;
    c.uniformValues[i] = uniforms[i].second;
  }
  TexSize(source, &c.sourceW, &c.sourceH);
  NoteDrawn(target, q);
  Append(c, q, 4, kQuad, 6);
}

Image* NewScreenLayer() {
  const ScreenMap& m = CurrentMap();
  Image* img = MakeImage(m.deviceW, m.deviceH, false, nullptr);
  img->screenLike = true;
  img->layerMap = m;
  return img;
}

void FreeImage(Image* image) {
  if (!image || !image->texture) return;
  FlushDrawing();  // pending commands may still name it
  if (image->sub) {
    delete image;  // the pixels belong to the image it was cut from
    return;
  }
  Texture* t = image->texture;
  if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
  if (t->stencil) glDeleteRenderbuffers(1, &t->stencil);
  std::erase(coverageTextures, t->tex);  // GL may hand the name out again
  glDeleteTextures(1, &t->tex);
  delete t;
  delete image;
}

bool ScreenLayerFits(const Image* layer) {
  const ScreenMap& m = CurrentMap();
  return layer->layerMap.deviceW == m.deviceW && layer->layerMap.deviceH == m.deviceH;
}

void ClearImage(Image* image) {
  image->drawnX0 = image->drawnY0 = 1;
  image->drawnX1 = image->drawnY1 = 0;
  Command c{};
  c.target = image;
  c.mode = Mode::Clear;
  c.vtxOffset = static_cast<uint32_t>(vertices.size());
  c.idxOffset = static_cast<uint32_t>(indices.size());
  commands.push_back(c);
}

void DrawScreenLayer(Image* screen, Image* layer) {
  // Layer pixels are device pixels: each is placed back at the logical position it was drawn
  // for, so the screen's own mapping lands every texel on its device pixel. Only the device
  // pixels under what was drawn are copied.
  if (layer->drawnX0 > layer->drawnX1) return;
  const double x0 = layer->drawnX0, y0 = layer->drawnY0, x1 = layer->drawnX1, y1 = layer->drawnY1;
  const ScreenMap& m = layer->layerMap;
  const double dx0 = std::clamp(std::floor(m.offX + x0 * m.scale), 0.0, double(layer->w));
  const double dy0 = std::clamp(std::floor(m.offY + y0 * m.scale), 0.0, double(layer->h));
  const double dx1 = std::clamp(std::ceil(m.offX + x1 * m.scale), 0.0, double(layer->w));
  const double dy1 = std::clamp(std::ceil(m.offY + y1 * m.scale), 0.0, double(layer->h));
  // The layer's rows run bottom-up, like the window's.
  auto corner = [&](double dx, double dy) {
    return Vertex{static_cast<float>((dx - m.offX) / m.scale), static_cast<float>((dy - m.offY) / m.scale),
                  static_cast<float>(dx), static_cast<float>(layer->h - dy), 1, 1, 1, 1};
  };
  const Vertex q[4] = {corner(dx0, dy0), corner(dx1, dy0), corner(dx1, dy1), corner(dx0, dy1)};
  static const uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  DrawTrianglesPremultiplied(screen, q, kQuad, layer);
}

void WriteImageCoverage(Image* image, int x, int y, int w, int h, const uint8_t* coverage) {
  glBindTexture(GL_TEXTURE_2D, image->texture->tex);
  glTexSubImage2D(GL_TEXTURE_2D, 0, image->x0 + x, image->y0 + y, w, h, GL_RED, GL_UNSIGNED_BYTE, coverage);
}

void GrowCoverageImage(Image* image, int h) {
  Texture* t = image->texture;
  if (h <= t->h) return;
  // Pending vertices hold source positions divided by the old height.
  FlushDrawing();
  Image* bigger = MakeImage(t->w, h, true, nullptr);
  EnsureFramebuffer(t);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glBindTexture(GL_TEXTURE_2D, bigger->texture->tex);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, t->w, t->h);
  // The image keeps its Texture, which sub-images point at; the old GL objects leave with
  // `bigger`.
  std::swap(t->tex, bigger->texture->tex);
  std::swap(t->fbo, bigger->texture->fbo);
  std::swap(t->h, bigger->texture->h);
  image->h = h;
  FreeImage(bigger);
}

void WriteImageRegion(Image* image, int x, int y, int w, int h, const uint8_t* rgba) {
  glBindTexture(GL_TEXTURE_2D, image->texture->tex);
  glTexSubImage2D(GL_TEXTURE_2D, 0, image->x0 + x, image->y0 + y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void FlushDrawing() {
  if (commands.empty()) return;
  UploadBuffers();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  Image* boundTarget = nullptr;
  Shader* boundShader = nullptr;
  uint32_t boundFirstVertex = UINT32_MAX;
  int boundCoverage = -1;
  float proj[4] = {1, 1, 0, 0};
  for (const Command& c : commands) {
    if (c.mode == Mode::StencilInvert && IsScreen(c.target) && !screenStencilCleared) {
      ClearScreenStencil();
      boundTarget = nullptr;  // rebind (and re-scissor)
    }
    if (c.target != boundTarget) {
      BindTarget(c.target, proj);
      boundTarget = c.target;
      boundShader = nullptr;
    }
    Shader* sh = c.mode == Mode::Custom         ? c.shader
                 : c.content == kShapes         ? &fillShader
                 : c.content != kPixels         ? &paintShader
                 : c.coverage                   ? &coverageShader
                                                : &imageShader;
    if (sh != boundShader) {
      glUseProgram(sh->program);
      glUniform4fv(sh->projLoc, 1, proj);
      glUniform1i(sh->imageLoc, 0);
      boundShader = sh;
      boundCoverage = -1;
    }
    if (sh->coverageLoc >= 0 && boundCoverage != static_cast<int>(c.coverage)) {
      glUniform1f(sh->coverageLoc, c.coverage ? 1.0f : 0.0f);
      boundCoverage = c.coverage;
    }
    if (c.mode == Mode::Custom) {
      if (sh->sizeLoc >= 0) glUniform2f(sh->sizeLoc, c.sourceW, c.sourceH);
      for (int i = 0; i < c.uniformCount; ++i) {
        glUniform1f(glGetUniformLocation(sh->program, c.uniformNames[i]), c.uniformValues[i]);
      }
    }
    if (c.mode == Mode::Clear) {
      // The target's scissor stays on: a sub-image clears its own pixels, not its parent's.
      glClearColor(0, 0, 0, 0);
      glStencilMask(0xff);
      glClear(GL_COLOR_BUFFER_BIT | (c.target->texture && c.target->texture->stencil ? GL_STENCIL_BUFFER_BIT : 0));
      boundTarget = nullptr;  // rebind (and re-scissor) for the next command
      continue;
    }
    glBindTexture(GL_TEXTURE_2D, c.texture);
    switch (c.mode) {
      case Mode::Paint:
      case Mode::Custom:
      case Mode::Clear:
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
      case Mode::StencilInvert:
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilMask(0xff);
        glStencilFunc(GL_ALWAYS, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        break;
      case Mode::StencilCover:
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
        glStencilFunc(GL_NOTEQUAL, 0, 0xff);
        glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        break;
    }
    if (c.vtxOffset != boundFirstVertex) {
      PointAttributesAt(c.vtxOffset);
      boundFirstVertex = c.vtxOffset;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.idxCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.idxOffset) * sizeof(uint32_t)));
  }
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  commands.clear();
  vertices.clear();
  indices.clear();
}

void FinishGpu() {
  FlushDrawing();
#ifdef __EMSCRIPTEN__
  // A browser's finish() returns once the commands are on their way to its GPU process, not once
  // they are done; reading a pixel back waits for the whole picture.
  uint8_t pixel[4];
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#else
  glFinish();
#endif
}

void BeginScreenFrame() {
  FlushDrawing();
  const ScreenMap& m = CurrentMap();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, m.deviceW, m.deviceH);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  screenStencilCleared = false;
}

std::vector<uint8_t> ReadPixels(Image* target, int x, int y, int w, int h) {
  FlushDrawing();
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  if (IsScreen(target) || target->screenLike) {
    // Rows bottom-up: the window's framebuffer and the screen layers.
    int rows = CurrentMap().deviceH;
    if (target->screenLike) {
      EnsureFramebuffer(target->texture);
      glBindFramebuffer(GL_FRAMEBUFFER, target->texture->fbo);
      rows = target->texture->h;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::vector<uint8_t> raw(out.size());
    glReadPixels(x, rows - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    for (int row = 0; row < h; ++row) {
      std::memcpy(&out[static_cast<size_t>(row) * w * 4], &raw[static_cast<size_t>(h - 1 - row) * w * 4],
                  static_cast<size_t>(w) * 4);
    }
  } else {
    EnsureFramebuffer(target->texture);
    glBindFramebuffer(GL_FRAMEBUFFER, target->texture->fbo);
    glReadPixels(target->x0 + x, target->y0 + y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  }
  return out;
}

}  // namespace platform
