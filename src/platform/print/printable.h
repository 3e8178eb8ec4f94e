#pragma once
// Saving the printable chart: each edition does what it can with the pages the program renders.
// The desktop saves them as a PDF file beside the chart, the two written together or not at all;
// the browser saves the chart alone and then offers the pages as the page's print view, which the
// teacher prints from the bar outside the picture.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Renders the chart's printable document (document.h); false with *error.
using RenderPrintable = std::function<bool(std::string* document, std::string* error)>;
// Saves the chart and, when `pdf` is not null, that PDF beside it under the chart's number, both or
// neither; *paths gets the chart's path first. False with *error (already logged) when nothing
// was saved.
using SaveChartWith = std::function<bool(const std::string* pdf, std::vector<std::string>* paths, std::string* error)>;

// Saves the chart through `save` and keeps its printable document as this edition can. False with
// *error when the chart was not saved; *paths are the files written, the chart's first.
bool SavePrintableChart(const RenderPrintable& render, const SaveChartWith& save, std::vector<std::string>* paths,
                        std::string* error);

}  // namespace platform
