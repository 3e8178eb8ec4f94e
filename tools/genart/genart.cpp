// Draws the program's own pictures: the title logo (a gacha capsule over rows of classroom
// desks) and the window icon. They are rendered through the program's drawing layer offscreen,
// read back and written as PNG.
//
//   build/tools/corvale_genart <repo>   writes <repo>/classroom/tovalo_app_logo.png, <repo>/corvale_icon.png
//                                        and the installed site's web/site/icon-192.png, icon-512.png
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/window.h"
#include "platform/gpu/gpu.h"
#include "platform/files/png.h"
#include "show/show.h"

namespace {

using show::Image;
constexpr float kPi = 3.14159265f;

void Fill(Image* img, const show::Path& p, int64_t color, double alpha = 1) {
  show::ShowPathStd(img, p, true, 0, color, alpha, false);
}
void Stroke(Image* img, const show::Path& p, float width, int64_t color, double alpha = 1) {
  show::ShowPathStd(img, p, false, width, color, alpha, false);
}

// A vertical gradient as thin bands between two colours.
void Gradient(Image* img, float x1, float x2, float y1, float y2, int64_t top, int64_t bottom) {
  const int bands = static_cast<int>(y2 - y1) / 2;
  for (int i = 0; i < bands; ++i) {
    float t = static_cast<float>(i) / bands;
    auto mix = [&](int shift) {
      int a = (top >> shift) & 0xff, b = (bottom >> shift) & 0xff;
      return static_cast<int64_t>(a + (b - a) * t);
    };
    int64_t c = (mix(16) << 16) | (mix(8) << 8) | mix(0);
    float ya = y1 + (y2 - y1) * i / bands, yb = y1 + (y2 - y1) * (i + 1) / bands;
    Fill(img, show::BoxPath(x1, x2, ya, yb + 0.5f), c);
  }
}

// A four-pointed sparkle.
void Sparkle(Image* img, float x, float y, float r, int64_t color, double alpha = 1) {
  show::Path p;
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4;
    float rr = (i % 2 == 0) ? r : r * 0.22f;
    float px = x + rr * std::cos(a), py = y + rr * std::sin(a);
    if (i == 0) p.MoveTo(px, py); else p.LineTo(px, py);
  }
  p.Close();
  Fill(img, p, color, alpha);
}

// A gacha capsule: a clear dome with a prize inside over a coloured cup, with a rim between.
void Capsule(Image* img, float cx, float cy, float r, float tilt, int64_t cupColor) {
  show::Path dome;
  dome.MoveTo(cx, cy);
  dome.Arc(cx, cy, r, kPi + tilt, 2 * kPi + tilt);
  dome.Close();
  show::Path cup;
  cup.MoveTo(cx, cy);
  cup.Arc(cx, cy, r, tilt, kPi + tilt);
  cup.Close();
  Fill(img, show::CirclePath(cx, cy, r * 1.07f, 0, 2 * kPi), 0x120a24);
  Fill(img, cup, cupColor);
  Fill(img, dome, 0xd8f1ff, 0.9);
  // The prize peeking through the dome.
  float ux = std::sin(tilt) * r * 0.42f, uy = -std::cos(tilt) * r * 0.42f;
  Sparkle(img, cx + ux, cy + uy, r * 0.34f, 0xffc21a);
  float dx = std::cos(tilt) * r, dy = std::sin(tilt) * r;
  show::Path rim;
  rim.MoveTo(cx - dx, cy - dy);
  rim.LineTo(cx + dx, cy + dy);
  Stroke(img, rim, r * 0.1f, 0x120a24);
  // Shine on the dome and a softer one on the cup.
  Fill(img, show::CirclePath(cx - r * 0.45f + ux * 0.2f, cy - r * 0.2f + uy * 0.6f, r * 0.14f, 0, 2 * kPi),
       0xffffff, 0.8);
  Fill(img, show::CirclePath(cx + r * 0.35f - ux * 0.9f, cy + r * 0.2f - uy * 0.9f, r * 0.1f, 0, 2 * kPi), 0xffffff,
       0.35);
}

// One school desk with its chair, seen from the front, scaled by s.
void Desk(Image* img, float cx, float by, float s, int64_t top) {
  Fill(img, show::BoxPath(cx - 34 * s, cx + 34 * s, by - 40 * s, by - 30 * s), top);
  Fill(img, show::BoxPath(cx - 30 * s, cx + 30 * s, by - 30 * s, by - 26 * s), 0x6b3f1f);
  Fill(img, show::BoxPath(cx - 28 * s, cx - 22 * s, by - 26 * s, by), 0x3a3a48);
  Fill(img, show::BoxPath(cx + 22 * s, cx + 28 * s, by - 26 * s, by), 0x3a3a48);
  Fill(img, show::ArcBoxPath(cx - 16 * s, cx + 16 * s, by - 58 * s, by - 38 * s, 6 * s), 0x8c5a2b);
}

Image* Logo() {
  const float W = 1240, H = 629;
  Image* img = platform::NewImage(static_cast<int>(W), static_cast<int>(H));
  // Night-sky panel with a gold rim.
  Fill(img, show::ArcBoxPath(0, W, 0, H, 60), 0xd9a521);
  Fill(img, show::ArcBoxPath(10, W - 10, 10, H - 10, 52), 0x24124a);
  Gradient(img, 62, W - 62, 12, H - 12, 0x2b1660, 0x101a40);
  // Soft spotlight behind the capsule.
  for (int i = 6; i >= 1; --i) {
    Fill(img, show::CirclePath(930, 250, 60.0f * i, 0, 2 * kPi), 0x6a4bd6, 0.07);
  }
  // Rows of desks on the floor, back row smallest.
  Fill(img, show::BoxPath(30, W - 30, 430, H - 30), 0x1b1230, 0.6);
  const int64_t rowTops[3] = {0xffcccc, 0xff6666, 0xff0000};
  for (int row = 0; row < 3; ++row) {
    float s = 0.8f + 0.25f * row;
    float by = 478 + 52 * row;
    int count = 9 - row;
    float step = (W - 160) / count;
    for (int k = 0; k < count; ++k) {
      float cx = 80 + step * (k + 0.5f) + (row % 2) * 6;
      Desk(img, cx, by, s, rowTops[row]);
    }
  }
  // The title plate; the title room writes its text over it.
  Fill(img, show::ArcBoxPath(396, 664, 110, 222, 28), 0xd9a521);
  Fill(img, show::ArcBoxPath(404, 656, 118, 214, 22), 0xb3122e);
  Fill(img, show::ArcBoxPath(414, 646, 128, 158, 14), 0xffffff, 0.12);
  // The big capsule and two small ones tumbling out of it.
  Capsule(img, 930, 250, 150, -0.3f, 0xe8243c);
  Capsule(img, 770, 360, 42, 0.5f, 0x2f8cff);
  Capsule(img, 1100, 400, 36, -0.8f, 0x35c46a);
  Capsule(img, 250, 250, 70, 0.3f, 0xffb400);
  Capsule(img, 140, 130, 34, -0.6f, 0xe8243c);
  // Sparkles.
  const float sp[][3] = {{330, 90, 26}, {620, 70, 18}, {1150, 110, 30}, {1060, 60, 14}, {180, 360, 20},
                         {520, 300, 16}, {700, 270, 12}, {1170, 250, 18}, {90, 250, 12}, {420, 380, 14}};
  for (const auto& s : sp) Sparkle(img, s[0], s[1], s[2], 0xfff3b0);
  return img;
}

// The icon drawn at `size` pixels: the same shapes scaled, so the 192 and 512 pixel icons of the
// browser's installed site are as sharp as the desktop's 256.
Image* Icon(int size) {
  const float k = size / 256.0f;
  const float S = 256 * k;
  Image* img = platform::NewImage(size, size);
  Fill(img, show::ArcBoxPath(8 * k, S - 8 * k, 8 * k, S - 8 * k, 48 * k), 0xd9a521);
  Fill(img, show::ArcBoxPath(16 * k, S - 16 * k, 16 * k, S - 16 * k, 40 * k), 0x24124a);
  Gradient(img, 56 * k, S - 56 * k, 17 * k, S - 17 * k, 0x2b1660, 0x101a40);
  Fill(img, show::BoxPath(24 * k, S - 24 * k, 176 * k, 230 * k), 0x1b1230, 0.7);
  for (int i = 0; i < 3; ++i) Desk(img, (64 + 64 * i) * k, 226 * k, 0.8f * k, 0xff3333);
  Capsule(img, 128 * k, 104 * k, 70 * k, -0.35f, 0xe8243c);
  Sparkle(img, 206 * k, 46 * k, 18 * k, 0xfff3b0);
  Sparkle(img, 52 * k, 60 * k, 12 * k, 0xfff3b0);
  return img;
}

bool Save(Image* img, const std::string& path) {
  platform::Pixels px;
  px.width = platform::ImageWidth(img);
  px.height = platform::ImageHeight(img);
  px.rgba = platform::ReadPixels(img, 0, 0, px.width, px.height);
  // The images hold premultiplied colour; PNG wants it straight.
  for (size_t i = 0; i < px.rgba.size(); i += 4) {
    unsigned a = px.rgba[i + 3];
    for (int c = 0; c < 3; ++c) {
      px.rgba[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (px.rgba[i + c] * 255u + a / 2) / a));
    }
  }
  std::string error;
  if (!platform::EncodePngFile(path, px, &error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::printf("wrote %s (%d x %d)\n", path.c_str(), px.width, px.height);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string repo = argc > 1 ? argv[1] : ".";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::InitVideo();
  show::Init();
  bool ok = Save(Logo(), repo + "/classroom/tovalo_app_logo.png");
  ok = Save(Icon(256), repo + "/corvale_icon.png") && ok;
  ok = Save(Icon(192), repo + "/web/site/icon-192.png") && ok;
  ok = Save(Icon(512), repo + "/web/site/icon-512.png") && ok;
  return ok ? 0 : 1;
}
