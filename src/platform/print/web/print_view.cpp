// Print documents in the browser: there is no PDF writer here, so the pages become an HTML page
// of one SVG per sheet, for the browser's own printing (or its "save as PDF"). Text is measured
// with stb_truetype on the same font bytes the page gives the browser as web fonts, and each run
// names the face it was measured with, so the printed widths are the measured ones.
#include <emscripten.h>
#include <stb_truetype.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/print/document.h"
#include "platform/print/backend.h"
#include "platform/base/utf8.h"
#include "platform/text/glyph_font.h"

namespace platform {

namespace {

// The font bytes go to the page once, under a family name of their own.
// clang-format off
EM_JS(void, corvale_print_font, (const char* family, const uint8_t* bytes, int size), {
  corvalePrint.addFont(UTF8ToString(family), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, corvale_print_offer, (const char* document, int size), {
  corvalePrint.offer(UTF8ToString(document, size));
});
// clang-format on

struct Font {
  const uint8_t* bytes = nullptr;
  stbtt_fontinfo info;
  std::string family;
};

// Static assets, so a font is known by where its bytes lie.
std::vector<Font>& Fonts() {
  static std::vector<Font> fonts;
  return fonts;
}

int FontFor(std::span<const uint8_t> bytes, std::string* error) {
  std::vector<Font>& fonts = Fonts();
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].bytes == bytes.data()) return static_cast<int>(i);
  }
  Font f;
  f.bytes = bytes.data();
  const int offset = bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f.info, bytes.data(), offset)) {
    *error = "print: cannot parse font";
    return -1;
  }
  f.family = "corvale-print-" + std::to_string(fonts.size());
  corvale_print_font(f.family.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  fonts.push_back(f);
  return static_cast<int>(fonts.size()) - 1;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

std::string Color(PrintColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return text;
}

// Text as markup can hold it: valid UTF-8, no control characters, the markup's own characters
// escaped.
void AppendEscaped(std::string* out, int cp) {
  switch (cp) {
    case '&': *out += "&amp;"; return;
    case '<': *out += "&lt;"; return;
    case '>': *out += "&gt;"; return;
    case '"': *out += "&quot;"; return;
    default: break;
  }
  AppendUtf8(out, cp < 0x20 || cp == 0x7F ? 0xFFFD : cp);
}

}  // namespace

// The chart is saved alone; its pages wait behind the page's print button. A chart whose pages
// cannot be made is still saved.
bool SavePrintableChart(const RenderPrintable& render, const SaveChartWith& save, std::vector<std::string>* paths,
                        std::string* error) {
  if (!save(nullptr, paths, error)) return false;
  std::string document, problem;
  if (render(&document, &problem)) corvale_print_offer(document.data(), static_cast<int>(document.size()));
  return true;
}

struct PrintDocument::Impl {
  struct Face {
    int primary = -1;
    int fallback = -1;
  };
  bool open = false;
  double width = 0, height = 0;
  std::vector<Face> faces;
  std::vector<std::string> pages;

  std::string& Page() {
    if (pages.empty()) pages.emplace_back();
    return pages.back();
  }

  // The font each character is drawn in: the face's own, or its fallback where only that has it.
  int FontOf(const Face& f, int cp) const {
    const std::vector<Font>& fonts = Fonts();
    const GlyphFont font = ChooseGlyphFont(stbtt_FindGlyphIndex(&fonts[f.primary].info, cp) != 0,
                                           f.fallback >= 0 && stbtt_FindGlyphIndex(&fonts[f.fallback].info, cp) != 0);
    return font == GlyphFont::Fallback ? f.fallback : f.primary;
  }

  bool Valid(int face) const { return open && face >= 0 && face < static_cast<int>(faces.size()); }
};

PrintDocument::PrintDocument() : impl_(std::make_unique<Impl>()) {}
PrintDocument::~PrintDocument() = default;

bool PrintDocument::Open(double widthPt, double heightPt, std::string*) {
  impl_ = std::make_unique<Impl>();
  impl_->open = true;
  impl_->width = widthPt;
  impl_->height = heightPt;
  return true;
}

int PrintDocument::AddFace(std::span<const uint8_t> font, std::span<const uint8_t> fallback, std::string* error) {
  Impl::Face f;
  f.primary = FontFor(font, error);
  if (f.primary < 0) return -1;
  if (!fallback.empty()) {
    f.fallback = FontFor(fallback, error);
    if (f.fallback < 0) return -1;
  }
  impl_->faces.push_back(f);
  return static_cast<int>(impl_->faces.size()) - 1;
}

void PrintDocument::BeginPage() {
  if (impl_->open) impl_->pages.emplace_back();
}

void PrintDocument::FillRect(double x, double y, double w, double h, PrintColor color) {
  if (!impl_->open) return;
  impl_->Page() += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) + "\" height=\"" +
                   Number(h) + "\" fill=\"" + Color(color) + "\"/>\n";
}

void PrintDocument::StrokeRect(double x, double y, double w, double h, double lineWidth, PrintColor color) {
  if (!impl_->open) return;
  impl_->Page() += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) + "\" height=\"" +
                   Number(h) + "\" fill=\"none\" stroke=\"" + Color(color) + "\" stroke-width=\"" +
                   Number(lineWidth) + "\" stroke-linejoin=\"miter\"/>\n";
}

void PrintDocument::Line(double x1, double y1, double x2, double y2, double lineWidth, PrintColor color) {
  if (!impl_->open) return;
  impl_->Page() += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" +
                   Number(y2) + "\" stroke=\"" + Color(color) + "\" stroke-width=\"" + Number(lineWidth) +
                   "\"/>\n";
}

PrintTextMetrics PrintDocument::Metrics(int face, double size) {
  if (!impl_->Valid(face)) return {};
  const stbtt_fontinfo& info = Fonts()[impl_->faces[face].primary].info;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const double scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size));
  return {ascent * scale, -descent * scale};
}

double PrintDocument::TextWidth(int face, std::string_view utf8, double size) {
  if (!impl_->Valid(face)) return 0;
  const Impl::Face& f = impl_->faces[face];
  double width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const int cp = DecodeUtf8(utf8, &i);
    if (cp == 0) continue;
    const stbtt_fontinfo& info = Fonts()[impl_->FontOf(f, cp)].info;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
    width += advance * static_cast<double>(stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size)));
  }
  return width;
}

void PrintDocument::Text(int face, std::string_view utf8, double x, double baselineY, double size, PrintColor color) {
  if (!impl_->Valid(face)) return;
  const Impl::Face& f = impl_->faces[face];
  std::string& page = impl_->Page();
  page += "<text x=\"" + Number(x) + "\" y=\"" + Number(baselineY) + "\" font-size=\"" + Number(size) +
          "\" fill=\"" + Color(color) + "\">";
  // One span per change between the face and its fallback, as the PDF's runs.
  int current = -1;
  for (size_t i = 0; i < utf8.size();) {
    const int cp = DecodeUtf8(utf8, &i);
    if (cp == 0) continue;
    const int font = impl_->FontOf(f, cp);
    if (font != current) {
      if (current >= 0) page += "</tspan>";
      page += "<tspan font-family=\"" + Fonts()[font].family + "\">";
      current = font;
    }
    AppendEscaped(&page, cp);
  }
  if (current >= 0) page += "</tspan>";
  page += "</text>\n";
}

bool PrintDocument::Close(std::string* document, std::string* error) {
  Impl& d = *impl_;
  if (!d.open) {
    *error = "print: no document is open";
    return false;
  }
  const std::string w = Number(d.width), h = Number(d.height);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>座席表</title>\n<style>\n"
      "@page { size: " + w + "pt " + h + "pt; margin: 0; }\n"
      "html, body { margin: 0; padding: 0; background: #fff; }\n"
      "svg.sheet { display: block; width: " + w + "pt; height: " + h + "pt; break-after: page; }\n"
      "svg.sheet:last-child { break-after: auto; }\n"
      "svg.sheet text { font-kerning: none; font-variant-ligatures: none; white-space: pre; }\n"
      "</style></head><body>\n";
  for (const std::string& page : d.pages) {
    out += "<svg class=\"sheet\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    out += page;
    out += "</svg>\n";
  }
  out += "</body></html>\n";
  *document = std::move(out);
  d.open = false;
  return true;
}

}  // namespace platform
