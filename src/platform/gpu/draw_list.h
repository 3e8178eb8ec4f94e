#pragma once
// The frame's drawing as plain data: vertices, indices and one small command per change of
// target, texture, mode or shader, with every picture named by an opaque texture id and never by
// a GPU object. Making, writing, growing and freeing textures are queued beside the commands.
// Recording (draw_list.cpp, images.cpp) never touches the GPU; the renderer (renderer_gl.cpp)
// takes the whole list at the flush.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/screen_map.h"

namespace platform {

struct Shader;  // the renderer's compiled program, opaque here

namespace draw {

// 0 names the window; every image's pixels get an id of their own, never used again.
using TextureId = uint32_t;
constexpr TextureId kWindow = 0;

enum class Mode : uint8_t { Paint, StencilInvert, StencilCover, Custom, Clear };

// What a paint command's vertices read: shapes read nothing (kNoSource), text and pictures read
// their texture. A command that holds only one kind is drawn by a program that does only that.
constexpr uint8_t kShapes = 1, kPixels = 2;

// Destination in target pixels; source in source-texture pixels (the renderer normalises it by the
// texture's size when it draws, except for a Custom command's shader, which takes pixels);
// premultiplied colour.
struct Vertex {
  float x, y, u, v, r, g, b, a;
};

// Where a command draws: the window, or a region of a texture. A screen-like target (the window
// and the screen layers) is drawn in logical pixels through its map.
struct Target {
  TextureId texture = kWindow;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  bool screenLike = true;
  ScreenMap map;  // for a screen layer; the window's is the current map when it is drawn
  bool operator==(const Target&) const = default;
};

constexpr int kMaxUniforms = 4;

// One draw call: a run of indices sharing target, texture, mode and shader. Its vertices are
// contiguous and its indices count from its first vertex.
struct Command {
  Target target;
  TextureId texture = kWindow;  // kWindow: no source
  Mode mode = Mode::Paint;
  Shader* shader = nullptr;     // Custom only
  uint32_t vtxOffset = 0, idxOffset = 0, idxCount = 0, vtxCount = 0;
  int uniformCount = 0;
  const char* uniformNames[kMaxUniforms] = {};
  float uniformValues[kMaxUniforms] = {};
  float sourceW = 1, sourceH = 1;  // the source's size as the command was recorded
  bool coverage = false;           // the source is a coverage texture
  uint8_t content = 0;             // kShapes and/or kPixels
};

// A change to a texture, done before the list's commands are drawn, in the order queued.
struct TextureRequest {
  enum Kind : uint8_t { Make, Write, Grow } kind = Make;
  TextureId texture = kWindow;
  int x = 0, y = 0, w = 0, h = 0;  // Make: size; Write: region; Grow: the new height in h
  bool coverage = false;           // one channel
  std::vector<uint8_t> bytes;      // Make: premultiplied RGBA or empty for transparent; Write: the region
};

struct DrawList {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Command> commands;
  std::vector<TextureRequest> requests;
  std::vector<TextureId> frees;  // released after the commands are drawn

  bool Empty() const { return commands.empty() && requests.empty() && frees.empty(); }
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    requests.clear();
    frees.clear();
  }
};

// The list being recorded.
DrawList& List();

// The command a run of `mode` drawing continues: the last one when it matches (paint only), else
// a new one.
Command& CommandFor(DrawList& list, const Target& target, TextureId texture, Mode mode, Shader* shader);
// Adds vertices and indices (counting from 0) to the command, the last of the list.
void Append(DrawList& list, Command& c, const Vertex* vs, size_t nv, const uint32_t* is, size_t ni);

}  // namespace draw
}  // namespace platform
