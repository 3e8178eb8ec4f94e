#include "platform/print/document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "platform/base/utf8.h"
#include "platform/text/glyph_font.h"

namespace platform {

namespace {

// cairo keeps recently used fonts alive after the last reference is dropped, so the FreeType
// faces under them may be released after any document is gone: the library lives as long as the
// process.
FT_Library Library(std::string* error) {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  if (lib == nullptr) *error = "freetype: cannot initialise";
  return lib;
}

const cairo_user_data_key_t kFtFaceKey{};

// A cairo face over a FreeType face that reads the bytes in place; cairo releases the FreeType
// face together with its own. Also gives the FreeType face, for asking which characters it has.
cairo_font_face_t* MakeFace(std::span<const uint8_t> bytes, FT_Face* ftOut, std::string* error) {
  FT_Library lib = Library(error);
  if (lib == nullptr) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft) != 0) {
    *error = "pdf: cannot read a font";
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kFtFaceKey, ft, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); }) !=
          CAIRO_STATUS_SUCCESS) {
    *error = std::string("pdf: ") + cairo_status_to_string(cairo_font_face_status(face));
    cairo_font_face_destroy(face);
    FT_Done_Face(ft);
    return nullptr;
  }
  *ftOut = ft;
  return face;
}

// A face and its fallback, as the text calls use them.
struct FacePair {
  cairo_font_face_t* primary = nullptr;
  cairo_font_face_t* fallback = nullptr;
  FT_Face primaryFt = nullptr;
  FT_Face fallbackFt = nullptr;
};

// Every chart is printed in the same few fonts. Faces made afresh for each document would each
// bring new scaled fonts with their own glyph caches, which cairo keeps for a while after the
// document is gone (up to hundreds of them): memory would grow with every chart saved. So the
// faces are made once per font and kept until the program ends.
class FaceCache {
 public:
  ~FaceCache() {
    for (const Entry& e : entries_) {
      cairo_font_face_destroy(e.faces.primary);
      if (e.faces.fallback != nullptr) cairo_font_face_destroy(e.faces.fallback);
    }
  }

  // The pair for these bytes, made on first use; nullptr with *error set when a font is refused.
  const FacePair* Get(std::span<const uint8_t> font, std::span<const uint8_t> fallback, std::string* error) {
    for (const Entry& e : entries_) {
      if (Same(e.font, font) && Same(e.fallback, fallback)) return &e.faces;
    }
    FacePair f;
    f.primary = MakeFace(font, &f.primaryFt, error);
    if (f.primary == nullptr) return nullptr;
    if (!fallback.empty()) {
      f.fallback = MakeFace(fallback, &f.fallbackFt, error);
      if (f.fallback == nullptr) {
        cairo_font_face_destroy(f.primary);
        return nullptr;
      }
    }
    entries_.push_back({font, fallback, f});
    return &entries_.back().faces;
  }

 private:
  struct Entry {
    std::span<const uint8_t> font, fallback;
    FacePair faces;
  };
  static bool Same(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    return a.data() == b.data() && a.size() == b.size();
  }
  std::vector<Entry> entries_;
};

FaceCache& Faces() {
  static FaceCache cache;
  return cache;
}

void SetColor(cairo_t* cr, PrintColor c) {
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

// Strokes the path with square corners.
void Stroke(cairo_t* cr, double lineWidth, PrintColor color) {
  SetColor(cr, color);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

}  // namespace

struct PrintDocument::Impl {
  using Face = FacePair;
  struct Run {
    cairo_font_face_t* face;
    std::string text;
  };

  std::string bytes;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool pageStarted = false;
  std::vector<Face> faces;

  ~Impl() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
  }

  // Splits the text where it changes between the face and its fallback, character by
  // character as the screen does. Bytes that are not UTF-8 become U+FFFD, and NUL is dropped, so
  // cairo always gets valid text.
  std::vector<Run> Runs(int face, std::string_view utf8) const {
    std::vector<Run> runs;
    if (face < 0 || face >= static_cast<int>(faces.size())) return runs;
    const Face& f = faces[face];
    for (size_t i = 0; i < utf8.size();) {
      const int cp = DecodeUtf8(utf8, &i);
      if (cp == 0) continue;
      const GlyphFont font = ChooseGlyphFont(FT_Get_Char_Index(f.primaryFt, cp) != 0,
                                             f.fallback != nullptr && FT_Get_Char_Index(f.fallbackFt, cp) != 0);
      cairo_font_face_t* use = font == GlyphFont::Fallback ? f.fallback : f.primary;
      if (runs.empty() || runs.back().face != use) runs.push_back({use, {}});
      AppendUtf8(&runs.back().text, cp);
    }
    return runs;
  }
};

PrintDocument::PrintDocument() : impl_(std::make_unique<Impl>()) {}
PrintDocument::~PrintDocument() = default;

bool PrintDocument::Open(double widthPt, double heightPt, std::string* error) {
  impl_ = std::make_unique<Impl>();
  Impl& d = *impl_;
  d.surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &d.bytes, widthPt, heightPt);
  if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) {
    *error = std::string("pdf: ") + cairo_status_to_string(cairo_surface_status(d.surface));
    return false;
  }
  cairo_pdf_surface_set_metadata(d.surface, CAIRO_PDF_METADATA_CREATOR, "corvale");
  d.cr = cairo_create(d.surface);
  // Outlines as designed, not as hinted for some screen: widths measured here are the printed ones.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(d.cr, options);
  cairo_font_options_destroy(options);
  return cairo_status(d.cr) == CAIRO_STATUS_SUCCESS;
}

int PrintDocument::AddFace(std::span<const uint8_t> font, std::span<const uint8_t> fallback, std::string* error) {
  const FacePair* f = Faces().Get(font, fallback, error);
  if (f == nullptr) return -1;
  impl_->faces.push_back(*f);
  return static_cast<int>(impl_->faces.size()) - 1;
}

void PrintDocument::BeginPage() {
  if (impl_->cr == nullptr) return;
  // cairo opens the first page by itself.
  if (impl_->pageStarted) cairo_show_page(impl_->cr);
  impl_->pageStarted = true;
}

void PrintDocument::FillRect(double x, double y, double w, double h, PrintColor color) {
  cairo_t* cr = impl_->cr;
  if (cr == nullptr) return;
  SetColor(cr, color);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void PrintDocument::StrokeRect(double x, double y, double w, double h, double lineWidth, PrintColor color) {
  cairo_t* cr = impl_->cr;
  if (cr == nullptr) return;
  cairo_rectangle(cr, x, y, w, h);
  Stroke(cr, lineWidth, color);
}

void PrintDocument::Line(double x1, double y1, double x2, double y2, double lineWidth, PrintColor color) {
  cairo_t* cr = impl_->cr;
  if (cr == nullptr) return;
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  Stroke(cr, lineWidth, color);
}

PrintTextMetrics PrintDocument::Metrics(int face, double size) {
  cairo_t* cr = impl_->cr;
  if (cr == nullptr || face < 0 || face >= static_cast<int>(impl_->faces.size())) return {};
  cairo_set_font_face(cr, impl_->faces[face].primary);
  cairo_set_font_size(cr, size);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  return {e.ascent, e.descent};
}

double PrintDocument::TextWidth(int face, std::string_view utf8, double size) {
  cairo_t* cr = impl_->cr;
  if (cr == nullptr) return 0;
  double width = 0;
  for (const Impl::Run& run : impl_->Runs(face, utf8)) {
    cairo_set_font_face(cr, run.face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, run.text.c_str(), &e);
    width += e.x_advance;
  }
  return width;
}

void PrintDocument::Text(int face, std::string_view utf8, double x, double baselineY, double size, PrintColor color) {
  cairo_t* cr = impl_->cr;
  if (cr == nullptr) return;
  SetColor(cr, color);
  cairo_move_to(cr, x, baselineY);
  // Each run leaves the current point at its end, where the next one goes on.
  for (const Impl::Run& run : impl_->Runs(face, utf8)) {
    cairo_set_font_face(cr, run.face);
    cairo_set_font_size(cr, size);
    cairo_show_text(cr, run.text.c_str());
  }
  cairo_new_path(cr);
}

bool PrintDocument::Close(std::string* pdf, std::string* error) {
  Impl& d = *impl_;
  if (d.cr == nullptr) {
    *error = "pdf: no document is open";
    return false;
  }
  cairo_status_t status = cairo_status(d.cr);
  cairo_destroy(d.cr);
  d.cr = nullptr;
  cairo_surface_finish(d.surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(d.surface);
  cairo_surface_destroy(d.surface);
  d.surface = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = std::string("pdf: ") + cairo_status_to_string(status);
    return false;
  }
  *pdf = std::move(d.bytes);
  d.bytes.clear();
  return true;
}

}  // namespace platform
