// The roster reader against a plain statement of the rules for a list of one name a line (no
// comma, tab or quote, no heading among its first lines, not a spreadsheet's package): a line ends at LF, one CR right before
// it is dropped, the first byte-order mark of each line goes, the last line counts without a
// final LF, and a final LF adds nothing. A file that is not UTF-8 is read as Shift_JIS (code page
// 932), where LF and CR never occur inside a character: decoding the whole file must give the
// same names as decoding each line on its own, so no line is ever joined, split or lost. Any
// other file must read without fault, and give names exactly when it is not refused.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "loadnames/loadnames.h"
#include "loadnames/table.h"
#include "platform/files/textcode.h"
#include "scratch_dir.h"

namespace {

std::vector<std::string> Expected(const std::string& bytes, bool decodeEachLine) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    size_t end = lf == std::string::npos ? bytes.size() : lf;
    std::string line = bytes.substr(start, end - start);
    if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (decodeEachLine) {
      std::string decoded;
      platform::Cp932ToUtf8(line, &decoded);
      line = decoded;
    }
    size_t mark = line.find("\xEF\xBB\xBF");
    if (mark != std::string::npos) line.erase(mark, 3);
    names.push_back(line);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnterScratch();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream("roster.txt", std::ios::binary | std::ios::trunc) << bytes;
  std::vector<std::string> names{"stale"};
  std::string problem;
  const bool read = loadnames::SearchNames("roster.txt", names, &problem);
  if (read == names.empty() || read == !problem.empty()) abort();
  const std::vector<std::string> expected = Expected(bytes, !platform::IsValidUtf8(bytes));
  bool plain = true, heading = false;
  for (size_t k = 0; k < expected.size(); ++k) {
    plain &= expected[k].find_first_of(",\t\"") == std::string::npos;
    if (k < 10) heading |= loadnames::IsHeaderRow({expected[k]});
  }
  // A file that opens as a zip package or an OLE compound file is a spreadsheet, not text.
  const bool sheet = bytes.rfind("PK\x03\x04", 0) == 0 || bytes.rfind("\xD0\xCF\x11\xE0", 0) == 0;
  if (plain && !heading && !sheet && names != expected) abort();
  return 0;
}
