// The one GL renderer (OpenGL 3.3 on the desktop, WebGL 2 in the browser): it takes the draw list
// at the flush, makes and writes the textures its requests ask for, draws its commands, and frees
// what was freed while it was recorded, with the programs of programs.h. The only file of the GPU
// layer that calls GL for drawing.
//
// Pixels live in GL textures with row 0 at the top of the picture. Offscreen images render
// through their own framebuffer with y pointing the same way; the screen is the window's
// framebuffer, whose rows run bottom-up, so its projection flips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/gpu/draw_list.h"
#include "platform/gpu/gl.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/images.h"
#include "platform/gpu/programs.h"

namespace platform {

namespace {

using draw::Mode;

struct GlTexture {
  GLuint tex = 0;
  GLuint fbo = 0;
  GLuint stencil = 0;
  int w = 0, h = 0;
};

std::unordered_map<draw::TextureId, GlTexture> glTextures;

PaintPrograms programs;
GLuint vao = 0, vbo = 0, ebo = 0;
size_t vboCapacity = 0, eboCapacity = 0;

void EnsureFramebuffer(GlTexture* t) {
  if (t->fbo) return;
  glGenFramebuffers(1, &t->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->tex, 0);
}

// An image's stencil is made when the first even-odd shape is drawn on it.
void EnsureStencil(GlTexture* t) {
  EnsureFramebuffer(t);
  if (t->stencil) return;
  glGenRenderbuffers(1, &t->stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, t->stencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, t->w, t->h);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->stencil);
  glDisable(GL_SCISSOR_TEST);
  glStencilMask(0xff);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
}

GlTexture* TextureFor(draw::TextureId id) {
  auto it = glTextures.find(id);
  return it == glTextures.end() ? nullptr : &it->second;
}

// One texture with nearest sampling and clamped edges, as every image of the program has. A
// blank one is cleared by the GPU rather than uploaded from a buffer of zeros.
GlTexture MakeTexture(int w, int h, bool coverage, const uint8_t* premultiplied) {
  GlTexture t;
  t.w = w;
  t.h = h;
  glGenTextures(1, &t.tex);
  glBindTexture(GL_TEXTURE_2D, t.tex);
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
    EnsureFramebuffer(&t);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  return t;
}

void DeleteTexture(GlTexture* t) {
  if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
  if (t->stencil) glDeleteRenderbuffers(1, &t->stencil);
  glDeleteTextures(1, &t->tex);
}

void Apply(draw::TextureRequest& r) {
  switch (r.kind) {
    case draw::TextureRequest::Make:
      glTextures[r.texture] = MakeTexture(r.w, r.h, r.coverage, r.bytes.empty() ? nullptr : r.bytes.data());
      break;
    case draw::TextureRequest::Write:
      if (GlTexture* t = TextureFor(r.texture)) {
        glBindTexture(GL_TEXTURE_2D, t->tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, r.coverage ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                        r.bytes.data());
      }
      break;
    case draw::TextureRequest::Grow:
      // The texture keeps its id, which the images cut from it name; its pixels move to a taller
      // texture at the same place, and the old GL objects go.
      if (GlTexture* t = TextureFor(r.texture)) {
        GlTexture bigger = MakeTexture(t->w, r.h, r.coverage, nullptr);
        EnsureFramebuffer(t);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        glBindTexture(GL_TEXTURE_2D, bigger.tex);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, t->w, t->h);
        DeleteTexture(t);
        *t = bigger;
      }
      break;
  }
}

// Binds the target's framebuffer, viewport, scissor and returns its projection. The window and
// the screen layers are drawn in logical pixels through their map, with rows bottom-up: pixel
// centres that fall exactly on a shape's edge are then decided the same way on both, so a layer
// is the screen's picture.
void BindTarget(const draw::Target& target, float proj[4]) {
  if (target.screenLike) {
    const ScreenMap& m = target.texture == draw::kWindow ? CurrentMap() : target.map;
    GlTexture* t = TextureFor(target.texture);
    if (t) {
      EnsureFramebuffer(t);
      glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const int w = t ? t->w : m.deviceW, h = t ? t->h : m.deviceH;
    glViewport(0, 0, w, h);
    glEnable(GL_SCISSOR_TEST);
    int sx = static_cast<int>(std::lround(m.offX));
    int sy = static_cast<int>(std::lround(m.offY));
    int sw = static_cast<int>(std::lround(kLogicalW * m.scale));
    int sh = static_cast<int>(std::lround(kLogicalH * m.scale));
    glScissor(sx, h - sy - sh, sw, sh);
    proj[0] = static_cast<float>(2.0 * m.scale / w);
    proj[1] = static_cast<float>(-2.0 * m.scale / h);
    proj[2] = static_cast<float>(2.0 * m.offX / w - 1.0);
    proj[3] = static_cast<float>(1.0 - 2.0 * m.offY / h);
  } else {
    GlTexture* t = TextureFor(target.texture);
    EnsureFramebuffer(t);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, t->w, t->h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(target.x0, target.y0, target.w, target.h);
    proj[0] = 2.0f / t->w;
    proj[1] = 2.0f / t->h;
    proj[2] = -1.0f + 2.0f * target.x0 / t->w;
    proj[3] = -1.0f + 2.0f * target.y0 / t->h;
  }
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
  const uintptr_t base = static_cast<uintptr_t>(firstVertex) * sizeof(draw::Vertex);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(draw::Vertex), reinterpret_cast<void*>(base));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(draw::Vertex), reinterpret_cast<void*>(base + 8));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(draw::Vertex), reinterpret_cast<void*>(base + 16));
}

// Source positions arrive in pixels; the samplers take them normalised by the texture's size as
// it is now (a texture grown since keeps its pixels where they were, at a power-of-two height).
void NormaliseSources(draw::DrawList& list) {
  for (const draw::Command& c : list.commands) {
    if (c.mode == Mode::Custom || c.mode == Mode::Clear) continue;
    const GlTexture* t = TextureFor(c.texture);
    const float tw = t ? static_cast<float>(t->w) : 1.0f, th = t ? static_cast<float>(t->h) : 1.0f;
    for (uint32_t i = c.vtxOffset; i < c.vtxOffset + c.vtxCount; ++i) {
      list.vertices[i].u /= tw;
      list.vertices[i].v /= th;
    }
  }
}

void UploadBuffers(const draw::DrawList& list) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  size_t vbytes = list.vertices.size() * sizeof(draw::Vertex);
  if (vbytes > vboCapacity) {
    vboCapacity = std::max(vbytes, vboCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, vboCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, list.vertices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  size_t ibytes = list.indices.size() * sizeof(uint32_t);
  if (ibytes > eboCapacity) {
    eboCapacity = std::max(ibytes, eboCapacity * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, eboCapacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, list.indices.data());
}

void DrawCommands(const draw::DrawList& list) {
  UploadBuffers(list);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  const draw::Target* boundTarget = nullptr;
  Shader* boundShader = nullptr;
  uint32_t boundFirstVertex = UINT32_MAX;
  int boundCoverage = -1;
  float proj[4] = {1, 1, 0, 0};
  for (const draw::Command& c : list.commands) {
    const bool onWindow = c.target.texture == draw::kWindow;
    if (c.mode == Mode::StencilInvert) {
      if (onWindow && !screenStencilCleared) {
        ClearScreenStencil();
        boundTarget = nullptr;  // rebind (and re-scissor)
      } else if (!onWindow) {
        GlTexture* t = TextureFor(c.target.texture);
        if (!t->stencil) {
          EnsureStencil(t);
          boundTarget = nullptr;
        }
      }
    }
    if (!boundTarget || !(c.target == *boundTarget)) {
      BindTarget(c.target, proj);
      boundTarget = &c.target;
      boundShader = nullptr;
    }
    Shader* sh = c.mode == Mode::Custom         ? c.shader
                 : c.content == draw::kShapes   ? &programs.fill
                 : c.content != draw::kPixels   ? &programs.paint
                 : c.coverage                   ? &programs.coverage
                                                : &programs.image;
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
      const GlTexture* t = TextureFor(c.target.texture);
      glClearColor(0, 0, 0, 0);
      glStencilMask(0xff);
      glClear(GL_COLOR_BUFFER_BIT | (t && t->stencil ? GL_STENCIL_BUFFER_BIT : 0));
      boundTarget = nullptr;  // rebind (and re-scissor) for the next command
      continue;
    }
    const GlTexture* source = TextureFor(c.texture);
    glBindTexture(GL_TEXTURE_2D, source ? source->tex : 0);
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
}

}  // namespace

void GpuInit() {
  MakePaintPrograms(&programs);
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
  draw::DrawList& list = draw::List();
  list.vertices.reserve(1 << 16);
  list.indices.reserve(1 << 17);
  list.commands.reserve(256);
}

void GpuShutdown() {
  FlushDrawing();
  FreePaintPrograms(&programs);
  glDeleteBuffers(1, &ebo);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  vao = vbo = ebo = 0;
  vboCapacity = eboCapacity = 0;
  draw::DrawList& list = draw::List();
  std::vector<draw::Vertex>().swap(list.vertices);
  std::vector<uint32_t>().swap(list.indices);
  std::vector<draw::Command>().swap(list.commands);
  std::vector<draw::TextureRequest>().swap(list.requests);
  std::vector<draw::TextureId>().swap(list.frees);
}

void FlushDrawing() {
  draw::DrawList& list = draw::List();
  if (list.Empty()) return;
  for (draw::TextureRequest& r : list.requests) Apply(r);
  if (!list.commands.empty()) {
    NormaliseSources(list);
    DrawCommands(list);
  }
  for (draw::TextureId id : list.frees) {
    if (GlTexture* t = TextureFor(id)) {
      DeleteTexture(t);
      glTextures.erase(id);
    }
  }
  list.Clear();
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
  GlTexture* t = TextureFor(target->texture);
  if (target->texture == draw::kWindow || target->screenLike) {
    // Rows bottom-up: the window's framebuffer and the screen layers.
    int rows = CurrentMap().deviceH;
    if (t) {
      EnsureFramebuffer(t);
      glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
      rows = t->h;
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
    EnsureFramebuffer(t);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glReadPixels(target->x0 + x, target->y0 + y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  }
  return out;
}

}  // namespace platform
