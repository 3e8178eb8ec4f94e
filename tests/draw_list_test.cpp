// The draw list is plain data: recording it needs no GL context, and what it records can be read
// back as it is. These tests run with no window and no GL at all; the renderer never sees the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gpu/draw_list.h"
#include "platform/gpu/gpu.h"

namespace {

using platform::draw::Command;
using platform::draw::List;
using platform::draw::Mode;
using platform::draw::TextureRequest;

// Every test starts and ends with nothing recorded, so no request outlives it unflushed.
class DrawListTest : public testing::Test {
 protected:
  void SetUp() override { List().Clear(); }
  void TearDown() override { List().Clear(); }
};

constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};

std::vector<platform::Vertex> Square(float x, float y, float size, float src, float alpha) {
  return {{x, y, src, src, 1, 0.5f, 0, alpha},
          {x + size, y, src, src, 1, 0.5f, 0, alpha},
          {x + size, y + size, src, src, 1, 0.5f, 0, alpha},
          {x, y + size, src, src, 1, 0.5f, 0, alpha}};
}

TEST_F(DrawListTest, ImagesAreMadeWrittenGrownAndFreedAsRequestsInTheOrderAsked) {
  platform::Image* picture = platform::NewImage(40, 30);
  platform::Image* glyphs = platform::NewCoverageImage(16, 8);
  const uint8_t coverage[4] = {1, 2, 3, 4};
  platform::WriteImageCoverage(glyphs, 3, 5, 2, 2, coverage);
  platform::GrowCoverageImage(glyphs, 32);
  platform::GrowCoverageImage(glyphs, 16);  // never shrinks
  const auto& requests = List().requests;
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].kind, TextureRequest::Make);
  EXPECT_EQ(requests[1].kind, TextureRequest::Make);
  EXPECT_TRUE(requests[1].coverage);
  EXPECT_TRUE(requests[0].bytes.empty());  // blank: cleared by the GPU, not uploaded
  EXPECT_NE(requests[0].texture, requests[1].texture);
  EXPECT_EQ(requests[2].kind, TextureRequest::Write);
  EXPECT_EQ(requests[2].bytes, std::vector<uint8_t>(coverage, coverage + 4));
  EXPECT_EQ(requests[3].kind, TextureRequest::Grow);
  EXPECT_EQ(requests[3].h, 32);
  EXPECT_EQ(platform::ImageHeight(glyphs), 32);

  // A sub-image owns no pixels: freeing it frees nothing. The image's texture goes after the
  // commands of the list are drawn, and its id is never handed out again.
  platform::Image* part = platform::SubImage(picture, 10, 10, 20, 20);
  platform::FreeImage(part);
  EXPECT_TRUE(List().frees.empty());
  const auto freed = requests[0].texture;
  platform::FreeImage(picture);
  ASSERT_EQ(List().frees.size(), 1u);
  EXPECT_EQ(List().frees[0], freed);
  platform::Image* next = platform::NewImage(40, 30);
  EXPECT_NE(List().requests.back().texture, freed);
  platform::FreeImage(next);
  platform::FreeImage(glyphs);
}

TEST_F(DrawListTest, PicturesArePremultipliedOnceWhenMade) {
  const uint8_t straight[8] = {255, 128, 0, 128, 10, 20, 30, 0};
  platform::Image* image = platform::NewImageRGBA(2, 1, straight);
  ASSERT_EQ(List().requests.size(), 1u);
  EXPECT_EQ(List().requests[0].bytes, (std::vector<uint8_t>{128, 64, 0, 128, 0, 0, 0, 0}));
  platform::FreeImage(image);
}

TEST_F(DrawListTest, DrawingOfOneSourceOnOneTargetIsOneCommandAndAChangeOfEitherStartsAnother) {
  platform::Image* a = platform::NewImage(64, 64);
  platform::Image* b = platform::NewImage(64, 64);
  platform::Image* screen = platform::Screen();
  platform::DrawTriangles(screen, Square(0, 0, 10, 1, 1), kQuad, a, platform::FillRule::PaintAll);
  platform::DrawTriangles(screen, Square(20, 0, 10, 2, 1), kQuad, a, platform::FillRule::PaintAll);
  platform::DrawTriangles(screen, Square(40, 0, 10, 3, 1), kQuad, b, platform::FillRule::PaintAll);
  platform::DrawTriangles(b, Square(0, 0, 10, 3, 1), kQuad, a, platform::FillRule::PaintAll);
  const auto& commands = List().commands;
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].texture, List().requests[0].texture);
  EXPECT_EQ(commands[0].vtxCount, 8u);
  EXPECT_EQ(commands[0].idxCount, 12u);
  // Indices count from the command's own first vertex.
  EXPECT_EQ(std::vector<uint32_t>(List().indices.begin() + 6, List().indices.begin() + 12),
            (std::vector<uint32_t>{4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(commands[1].texture, List().requests[1].texture);
  EXPECT_TRUE(commands[0].target.screenLike);
  EXPECT_FALSE(commands[2].target.screenLike);
  EXPECT_EQ(commands[2].target.texture, commands[1].texture);
  EXPECT_EQ(commands[2].vtxOffset, 12u);
  platform::FreeImage(b);
  platform::FreeImage(a);
}

TEST_F(DrawListTest, VerticesKeepSourcePixelsAndCarryPremultipliedClampedColour) {
  platform::Image* source = platform::NewImage(64, 32);
  // A straight alpha past 1 (a spark above the top edge) is clamped before premultiplying.
  const float alphas[] = {0.5f, 1.5f, -0.25f};
  const float want[][2] = {{0.5f, 0.25f}, {1, 0.5f}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    List().Clear();
    platform::DrawTriangles(platform::Screen(), Square(0, 0, 4, 7, alphas[i]), kQuad, source,
                            platform::FillRule::PaintAll);
    ASSERT_EQ(List().vertices.size(), 4u);
    const auto& v = List().vertices[0];
    EXPECT_EQ(v.u, 7);  // pixels: the renderer normalises them by the texture's size when it draws
    EXPECT_FLOAT_EQ(v.a, want[i][0]) << alphas[i];
    EXPECT_FLOAT_EQ(v.g, want[i][1]) << alphas[i];
  }
  platform::FreeImage(source);
}

TEST_F(DrawListTest, AnEvenOddShapeFlipsTheStencilThenCoversItsBoundingBox) {
  const std::vector<platform::Vertex> star = {
      {5, 0, platform::kNoSource, platform::kNoSource, 1, 1, 1, 1},
      {10, 12, platform::kNoSource, platform::kNoSource, 1, 1, 1, 1},
      {0, 4, platform::kNoSource, platform::kNoSource, 1, 1, 1, 1},
      {10, 4, platform::kNoSource, platform::kNoSource, 1, 1, 1, 1},
      {0, 12, platform::kNoSource, platform::kNoSource, 1, 1, 1, 1}};
  const uint32_t fan[9] = {0, 1, 4, 0, 2, 3, 0, 3, 1};
  platform::DrawTriangles(platform::Screen(), star, fan, nullptr, platform::FillRule::EvenOdd);
  const auto& commands = List().commands;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].mode, Mode::StencilInvert);
  EXPECT_EQ(commands[0].idxCount, 9u);
  EXPECT_EQ(commands[1].mode, Mode::StencilCover);
  ASSERT_EQ(commands[1].vtxCount, 4u);
  const auto* cover = &List().vertices[commands[1].vtxOffset];
  EXPECT_EQ(std::make_pair(cover[0].x, cover[0].y), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(std::make_pair(cover[2].x, cover[2].y), std::make_pair(10.0f, 12.0f));
  EXPECT_EQ(commands[0].content, platform::draw::kShapes);
}

}  // namespace
