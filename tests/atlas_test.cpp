// The glyph atlas is a cache: text drawn while it fills up and starts over, at any window scale,
// must look exactly like the same text drawn from an empty atlas, and shapes must never pick up
// glyph pixels. Run at 1920 x 1080, where a 60 px face's glyphs are 135 device pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/window.h"
#include "platform/gpu/atlas.h"
#include "platform/gpu/gpu.h"
#include "platform/text/text.h"
#include "show/show.h"
#include "support/headless.h"

namespace {

using platform::Screen;

class Atlas : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartHeadless(1920, 1080);
    if (!face) show::GetNewFontBin(&face, show::RegularFontBytes(), 60, 72);
  }
  // The device pixels of the logical rectangle (x, y, w, h) of the screen.
  static std::vector<uint8_t> Read(int x, int y, int w, int h) {
    const platform::ScreenMap& m = platform::CurrentMap();
    return platform::ReadPixels(Screen(), static_cast<int>(m.offX + x * m.scale),
                                static_cast<int>(m.offY + y * m.scale), static_cast<int>(w * m.scale),
                                static_cast<int>(h * m.scale));
  }
  static std::vector<uint8_t> DrawAlone(const std::string& text, bool fromEmptyAtlas) {
    if (fromEmptyAtlas) platform::AtlasResetTemporary();
    testsupport::BeginFrame();
    show::PrintShowOrg(Screen(), text, face, 0, 0, 72);  // 162 device pixels: lines on whole pixels
    return Read(0, 0, 640, 480);
  }
  static inline show::Face* face = nullptr;
};

// `count` distinct kanji from U+4E00 on, `perLine` to a line.
std::string Kanji(int first, int count, int perLine) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    const int cp = 0x4E00 + first + i;
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    if (perLine > 0 && i % perLine == perLine - 1 && i + 1 < count) s += '\n';
  }
  return s;
}

TEST_F(Atlas, ThousandsOfKanjiLoseNoCharacterWhileTheAtlasStartsOver) {
  const unsigned before = platform::AtlasGeneration();
  // 3000 characters in strings of 30: the atlas holds a few hundred of them at a time.
  int mismatched = 0;
  for (int first = 0; first < 3000; first += 30) {
    const std::string text = Kanji(first, 30, 10);
    const std::vector<uint8_t> cached = DrawAlone(text, false);
    const std::vector<uint8_t> fresh = DrawAlone(text, true);
    if (cached != fresh) ++mismatched;
  }
  EXPECT_EQ(mismatched, 0) << "strings that differ from the same string drawn from an empty atlas";
  EXPECT_GT(platform::AtlasGeneration(), before + 5) << "the atlas should have started over many times";
}

// One string with more distinct glyphs than the atlas holds at once: its first lines must still
// be there, the same as those lines drawn each from an empty atlas.
TEST_F(Atlas, AStringLargerThanTheAtlasKeepsItsStart) {
  const unsigned before = platform::AtlasGeneration();
  const std::vector<uint8_t> whole = DrawAlone(Kanji(0, 420, 10), true);
  EXPECT_GT(platform::AtlasGeneration(), before + 1) << "the string should not fit the atlas";
  std::vector<uint8_t> lines;
  platform::AtlasResetTemporary();
  testsupport::BeginFrame();
  for (int line = 0; line < 7; ++line) {
    platform::AtlasResetTemporary();
    show::PrintShowOrg(Screen(), Kanji(line * 10, 10, 0), face, 0, 72 * line, 1);
  }
  lines = Read(0, 0, 640, 480);
  EXPECT_EQ(whole == lines, true) << "the string's start went missing";
}

// Text drawn alternately on the screen (2.25 device pixels a pixel) and on an image (1) keeps
// both sizes of its glyphs: it neither stores them again on every change nor differs from text
// drawn from an empty atlas.
TEST_F(Atlas, AlternatingScalesStoreEachGlyphOnce) {
  platform::Image* image = platform::NewImage(640, 100);
  const std::string text = Kanji(5000, 12, 0) + "かなカナ";
  platform::AtlasResetTemporary();
  const unsigned generation = platform::AtlasGeneration();
  std::vector<uint8_t> first;
  for (int round = 0; round < 200; ++round) {
    platform::ClearImage(image);
    show::PrintShowOrg(image, text, face, 0, 0, 1);
    testsupport::BeginFrame();
    show::PrintShowOrg(Screen(), text, face, 0, 0, 1);
    std::vector<uint8_t> px = Read(0, 0, 640, 100);
    if (round == 0) first = px;
    ASSERT_EQ(px, first) << "round " << round;
  }
  EXPECT_EQ(platform::AtlasGeneration(), generation) << "the atlas filled up with copies";
  std::vector<uint8_t> onImage = platform::ReadPixels(image, 0, 0, 640, 100);
  platform::AtlasResetTemporary();
  platform::ClearImage(image);
  show::PrintShowOrg(image, text, face, 0, 0, 1);
  EXPECT_EQ(platform::ReadPixels(image, 0, 0, 640, 100), onImage);
  platform::FreeImage(image);
}

// The atlas starts small and grows as rooms run out: text placed before it grew, and the white
// pixel of shapes, read the same from the taller texture.
TEST_F(Atlas, WhatWasPlacedBeforeTheAtlasGrewReadsTheSameAfter) {
  const std::string text = Kanji(0, 10, 0);
  const std::vector<uint8_t> before = DrawAlone(text, false);
  const int height = platform::ImageHeight(platform::AtlasImage());
  const unsigned generation = platform::AtlasGeneration();
  testsupport::BeginFrame();
  show::PrintShowOrg(Screen(), Kanji(100, 150, 15), face, 0, 0, 70);  // ten rows of 135 px glyphs
  ASSERT_GT(platform::ImageHeight(platform::AtlasImage()), height) << "the atlas should have grown";
  ASSERT_EQ(platform::AtlasGeneration(), generation) << "the atlas should not have started over";
  EXPECT_EQ(DrawAlone(text, false) == before, true) << "text placed before the atlas grew changed";
  testsupport::BeginFrame();
  show::ShowPathStd(Screen(), show::BoxPath(0, 640, 0, 480), true, 0, 0x336699, 1, false);
  const std::vector<uint8_t> px = Read(0, 0, 640, 480);
  int wrong = 0;
  for (size_t i = 0; i < px.size(); i += 4) wrong += px[i] != 0x33 || px[i + 1] != 0x66 || px[i + 2] != 0x99;
  EXPECT_EQ(wrong, 0);
}

// Shapes sample the atlas's white pixel: after the atlas starts over, and after a glyph too large
// for the whole atlas, a box is still exactly its colour.
TEST_F(Atlas, ShapesNeverPickUpGlyphPixels) {
  show::Face* huge = nullptr;
  show::GetNewFontBin(&huge, show::RegularFontBytes(), 1000, 72);  // 2250 device pixels an em
  for (int round = 0; round < 3; ++round) {
    testsupport::BeginFrame();
    show::PrintShowOrg(Screen(), Kanji(round * 400, 400, 20), face, 0, 0, 70);
    show::PrintShowOrg(Screen(), "国", huge, 0, 0, 1);
    testsupport::BeginFrame();
    show::ShowPathStd(Screen(), show::BoxPath(0, 640, 0, 480), true, 0, 0x336699, 1, false);
    const std::vector<uint8_t> px = Read(0, 0, 640, 480);
    int wrong = 0;
    for (size_t i = 0; i < px.size(); i += 4) wrong += px[i] != 0x33 || px[i + 1] != 0x66 || px[i + 2] != 0x99;
    EXPECT_EQ(wrong, 0) << "round " << round;
  }
  show::FreeFontBin(&huge);
}

}  // namespace
