#pragma once
// Print documents: pages of rectangles, lines and UTF-8 text in the program's own fonts, built in
// memory as a PDF that embeds a subset of every font it uses. Coordinates are points (1/72 inch)
// with the origin at the top left of the page and y growing downwards.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Whether this edition writes documents as PDF files. The browser edition has no PDF writer:
// its documents are a print view (pages for the browser's own printing), handed to the page
// by OfferPrintView.
bool PdfFiles();
// The browser edition: keeps a finished document as the page's print view, for the teacher to
// print from the bar outside the picture. Nothing happens in an edition with PDF files.
void OfferPrintView(const std::string& document);

// 0xRRGGBB
using PdfColor = uint32_t;

struct PdfTextMetrics {
  double ascent = 0;   // baseline to the top of the face's line box
  double descent = 0;  // baseline to its bottom, positive downwards
};

class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Starts a document whose pages are all widthPt x heightPt.
  bool Open(double widthPt, double heightPt, std::string* error);
  // A face for text: `font`, and `fallback` (may be empty) for every character `font` lacks, as
  // on screen. The bytes must live as long as the program: the faces made from them are kept for
  // later documents. Gives the face's number for the text calls, or -1 with *error set.
  int AddFace(std::span<const uint8_t> font, std::span<const uint8_t> fallback, std::string* error);

  // Ends the page in progress, if any, and starts the next one.
  void BeginPage();
  void FillRect(double x, double y, double w, double h, PdfColor color);
  // The outline is centred on the rectangle's edges.
  void StrokeRect(double x, double y, double w, double h, double lineWidth, PdfColor color);
  void Line(double x1, double y1, double x2, double y2, double lineWidth, PdfColor color);

  PdfTextMetrics Metrics(int face, double size);
  // The advance of the text at `size` points, fallback characters included.
  double TextWidth(int face, std::string_view utf8, double size);
  // Draws one line of text starting at x on the baseline y.
  void Text(int face, std::string_view utf8, double x, double baselineY, double size, PdfColor color);

  // Ends the document and gives its bytes; false with *error when anything failed on the way.
  bool Close(std::string* pdf, std::string* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
