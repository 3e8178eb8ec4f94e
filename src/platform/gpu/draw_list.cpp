// Recording the frame's drawing into the draw list: plain data, no GPU.
#include "platform/gpu/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/gpu.h"
#include "platform/gpu/images.h"

namespace platform {

namespace draw {

DrawList& List() {
  static DrawList list;
  return list;
}

Command& CommandFor(DrawList& list, const Target& target, TextureId texture, Mode mode, Shader* shader) {
  if (!list.commands.empty()) {
    Command& last = list.commands.back();
    if (mode == Mode::Paint && last.mode == mode && last.texture == texture && last.shader == shader &&
        last.target == target) {
      return last;
    }
  }
  Command c;
  c.target = target;
  c.texture = texture;
  c.mode = mode;
  c.shader = shader;
  c.vtxOffset = static_cast<uint32_t>(list.vertices.size());
  c.idxOffset = static_cast<uint32_t>(list.indices.size());
  const TextureInfo info = InfoOf(texture);
  c.coverage = info.coverage;
  c.sourceW = static_cast<float>(info.w);
  c.sourceH = static_cast<float>(info.h);
  list.commands.push_back(c);
  return list.commands.back();
}

void Append(DrawList& list, Command& c, const Vertex* vs, size_t nv, const uint32_t* is, size_t ni) {
  uint32_t base = c.vtxCount;
  list.vertices.insert(list.vertices.end(), vs, vs + nv);
  for (size_t i = 0; i < ni; ++i) list.indices.push_back(static_cast<uint32_t>(is[i] + base));
  c.vtxCount += static_cast<uint32_t>(nv);
  c.idxCount += static_cast<uint32_t>(ni);
}

}  // namespace draw

namespace {

using draw::Mode;

std::vector<draw::Vertex> scratch;

// Caller vertices into list vertices; straight colours are premultiplied.
void Convert(std::span<const Vertex> in, bool premultiply) {
  scratch.clear();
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
    scratch.push_back({v.dstX, v.dstY, v.srcX, v.srcY, r, g, b, a});
  }
}

void NoteDrawn(Image* target, std::span<const draw::Vertex> vs) {
  if (!target->screenLike) return;
  for (const draw::Vertex& v : vs) {
    target->drawnX0 = std::min(target->drawnX0, v.x);
    target->drawnY0 = std::min(target->drawnY0, v.y);
    target->drawnX1 = std::max(target->drawnX1, v.x);
    target->drawnY1 = std::max(target->drawnY1, v.y);
  }
}

draw::TextureId TextureOf(const Image* source) { return source ? source->texture : draw::kWindow; }

void Submit(Image* target, Image* source, std::span<const uint32_t> idx, Mode mode) {
  if (mode != Mode::StencilCover) NoteDrawn(target, scratch);
  draw::DrawList& list = draw::List();
  draw::Command& c = draw::CommandFor(list, draw::TargetOf(target), TextureOf(source), mode, nullptr);
  if (!scratch.empty()) c.content |= scratch[0].u < 0 ? draw::kShapes : draw::kPixels;
  draw::Append(list, c, scratch.data(), scratch.size(), idx.data(), idx.size());
}

constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

void DrawTriangles(Image* target, std::span<const Vertex> vs, std::span<const uint32_t> is, Image* source,
                   FillRule rule) {
  if (vs.empty() || is.empty()) return;
  Convert(vs, true);
  if (rule == FillRule::PaintAll) {
    Submit(target, source, is, Mode::Paint);
    return;
  }
  // Even-odd: flip the stencil once per covering triangle, then paint the bounding box where
  // the count is odd, clearing the stencil on the way. The cover takes the first vertex's
  // colour and source: every even-odd shape of the program is one colour.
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
  Convert(quad, true);
  Submit(target, source, kQuad, Mode::StencilCover);
}

void DrawTrianglesPremultiplied(Image* target, std::span<const Vertex> vs, std::span<const uint32_t> is,
                                Image* source) {
  if (vs.empty() || is.empty()) return;
  Convert(vs, false);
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
  DrawTrianglesPremultiplied(target, q, kQuad, source);
}

void DrawShaderRect(Image* target, Shader* shader, const Affine& placement,
                    std::span<const std::pair<const char*, float>> uniforms, Image* source) {
  float w = static_cast<float>(source->w), h = static_cast<float>(source->h);
  draw::Vertex q[4];
  const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    double x, y;
    placement.Apply(corners[i][0], corners[i][1], &x, &y);
    // The shader gets source positions in pixels, not normalised.
    q[i] = {static_cast<float>(x), static_cast<float>(y), source->x0 + corners[i][0],
            source->y0 + corners[i][1], 1, 1, 1, 1};
  }
  draw::DrawList& list = draw::List();
  draw::Command& c = draw::CommandFor(list, draw::TargetOf(target), TextureOf(source), Mode::Custom, shader);
  c.uniformCount = static_cast<int>(std::min<size_t>(uniforms.size(), draw::kMaxUniforms));
  for (int i = 0; i < c.uniformCount; ++i) {
    c.uniformNames[i] = uniforms[i].first;
    c.uniformValues[i] = uniforms[i].second;
  }
  NoteDrawn(target, q);
  draw::Append(list, c, q, 4, kQuad, 6);
}

void ClearImage(Image* image) {
  image->drawnX0 = image->drawnY0 = 1;
  image->drawnX1 = image->drawnY1 = 0;
  draw::DrawList& list = draw::List();
  draw::Command c;
  c.target = draw::TargetOf(image);
  c.mode = Mode::Clear;
  c.vtxOffset = static_cast<uint32_t>(list.vertices.size());
  c.idxOffset = static_cast<uint32_t>(list.indices.size());
  list.commands.push_back(c);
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
  DrawTrianglesPremultiplied(screen, q, kQuad, layer);
}

}  // namespace platform
