#pragma once
// What each edition's print layer implements (print/desktop/: a PDF through cairo, saved beside the
// chart; print/web/: SVG pages for the browser's own printing, offered from the bar), one line
// each; document.h and printable.h say what every call does.
#include "platform/print/document.h"
#include "platform/print/printable.h"

namespace platform {

// PrintDocument, whole: Open, AddFace, BeginPage, FillRect, StrokeRect, Line, Metrics, TextWidth,
// Text and Close, over the edition's own Impl.
bool SavePrintableChart(const RenderPrintable& render, const SaveChartWith& save, std::vector<std::string>* paths,
                        std::string* error);

}  // namespace platform
