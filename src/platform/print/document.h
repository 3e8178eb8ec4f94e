#pragma once
// Print documents: pages of rectangles, lines and UTF-8 text in the program's own fonts, built in
// memory in the edition's printable form: on the desktop a PDF that embeds a subset of every font
// it uses (desktop/pdf_cairo.cpp), in the browser a page of one SVG per sheet for the browser's
// own printing (web/print_view.cpp). Coordinates are points (1/72 inch) with the origin at the
// top left of the page and y growing downwards.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// 0xRRGGBB
using PrintColor = uint32_t;

struct PrintTextMetrics {
  double ascent = 0;   // baseline to the top of the face's line box
  double descent = 0;  // baseline to its bottom, positive downwards
};

class PrintDocument {
 public:
  PrintDocument();
  ~PrintDocument();
  PrintDocument(const PrintDocument&) = delete;
  PrintDocument& operator=(const PrintDocument&) = delete;

  // Starts a document whose pages are all widthPt x heightPt.
  bool Open(double widthPt, double heightPt, std::string* error);
  // A face for text: `font`, and `fallback` (may be empty) for every character `font` lacks, as
  // on screen. The bytes must live as long as the program: the faces made from them are kept for
  // later documents. Gives the face's number for the text calls, or -1 with *error set.
  int AddFace(std::span<const uint8_t> font, std::span<const uint8_t> fallback, std::string* error);

  // Ends the page in progress, if any, and starts the next one.
  void BeginPage();
  void FillRect(double x, double y, double w, double h, PrintColor color);
  // The outline is centred on the rectangle's edges.
  void StrokeRect(double x, double y, double w, double h, double lineWidth, PrintColor color);
  void Line(double x1, double y1, double x2, double y2, double lineWidth, PrintColor color);

  PrintTextMetrics Metrics(int face, double size);
  // The advance of the text at `size` points, fallback characters included.
  double TextWidth(int face, std::string_view utf8, double size);
  // Draws one line of text starting at x on the baseline y.
  void Text(int face, std::string_view utf8, double x, double baselineY, double size, PrintColor color);

  // Ends the document and gives its bytes; false with *error when anything failed on the way.
  bool Close(std::string* document, std::string* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
