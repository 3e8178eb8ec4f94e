#pragma once
// Reading PDF files back through poppler-utils (pdfinfo, pdffonts, pdftotext, pdftoppm).
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// Standard output of a shell command; *status gets its exit status.
inline std::string Command(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int rc = pclose(p);
  if (status != nullptr) *status = rc;
  return out;
}

struct PdfWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top left
  std::string text;
};

namespace detail {
inline double Attribute(const std::string& line, const std::string& name) {
  const size_t at = line.find(name + "=\"");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + name.size() + 2));
}
inline std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) {
      s.replace(at, std::string(from).size(), to);
    }
  }
  return s;
}
}  // namespace detail

// The words of one page (from 1) with their boxes, as pdftotext -bbox finds them.
inline std::vector<PdfWord> PdfWords(const std::string& path, int page) {
  const std::string page_ = std::to_string(page);
  const std::string xml = Command("pdftotext -bbox -f " + page_ + " -l " + page_ + " '" + path + "' - 2>/dev/null");
  std::vector<PdfWord> words;
  size_t at = 0;
  while ((at = xml.find("<word ", at)) != std::string::npos) {
    const size_t close = xml.find('>', at);
    const size_t end = xml.find("</word>", close);
    if (close == std::string::npos || end == std::string::npos) break;
    const std::string tag = xml.substr(at, close - at);
    words.push_back({detail::Attribute(tag, "xMin"), detail::Attribute(tag, "yMin"), detail::Attribute(tag, "xMax"),
                     detail::Attribute(tag, "yMax"), detail::Unescape(xml.substr(close + 1, end - close - 1))});
    at = end;
  }
  return words;
}

}  // namespace testsupport
