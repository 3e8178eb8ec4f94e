#include "platform/base/fatal.h"
#include "platform/print/backend.h"

namespace platform {

// The PDF is made first: a chart is saved with its printable file or not at all.
bool SavePrintableChart(const RenderPrintable& render, const SaveChartWith& save, std::vector<std::string>* paths,
                        std::string* error) {
  std::string pdf;
  if (!render(&pdf, error)) {
    LogError(*error);
    return false;
  }
  return save(&pdf, paths, error);
}

}  // namespace platform
