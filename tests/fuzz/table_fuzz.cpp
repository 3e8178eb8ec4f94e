// The class-list table against its own statements: cells written back with RFC 4180 quoting read
// back as the same cells; text without separators or quotes is one cell a line, and then, unless
// a line is a heading, exactly the students of the old one-name-a-line reading; the students
// picked are never empty names or spaced around in a table of columns or under a heading, and a list is refused
// exactly when it holds no student.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "loadnames/loadnames.h"
#include "loadnames/table.h"

namespace {

std::string Quoted(const std::string& cell) {
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> SplitLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) return lines;
    start = lf + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = loadnames::DecodeText(std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> lines = loadnames::loadStrings(text);
  const loadnames::Table table = loadnames::ParseTable(lines);

  bool tabs = false, tabInCell = false;
  for (const auto& l : lines) tabs |= l.find('\t') != std::string::npos;
  for (const auto& row : table) {
    if (row.empty()) abort();
    for (const auto& cell : row) tabInCell |= cell.find('\t') != std::string::npos;
  }
  // A tab inside a quoted cell makes the text tab-separated: only then does writing it back with
  // commas read differently.
  if (tabs || !tabInCell) {
    std::string written;
    for (size_t r = 0; r < table.size(); ++r) {
      if (r > 0) written += '\n';
      for (size_t c = 0; c < table[r].size(); ++c) {
        if (c > 0) written += tabs ? '\t' : ',';
        written += Quoted(table[r][c]);
      }
    }
    if (!table.empty() && loadnames::ParseTable(SplitLf(written)) != table) abort();
  }

  const bool plain = text.find_first_of(",\t\"") == std::string::npos;
  bool heading = false;
  if (plain) {
    if (table.size() != lines.size()) abort();
    for (size_t r = 0; r < lines.size(); ++r) {
      if (table[r] != loadnames::Row{lines[r]}) abort();
      if (r < 10) heading |= loadnames::IsHeaderRow(table[r]);
    }
  }

  std::vector<loadnames::Student> students;
  bool hasSex = false;
  std::string problem;
  const bool ok = loadnames::PickStudents(table, &students, &hasSex, &problem);
  if (ok != !students.empty() || ok == !problem.empty()) abort();
  if (plain && !heading) {
    if (students.size() != lines.size()) abort();
    for (size_t r = 0; r < lines.size(); ++r) {
      if (students[r].name != lines[r]) abort();
    }
  }
  bool columns = false, headed = false;
  for (size_t r = 0; r < table.size(); ++r) {
    columns |= table[r].size() > 1;
    if (r < 10) headed |= loadnames::IsHeaderRow(table[r]);
  }
  if (columns || headed) {
    for (const auto& s : students) {
      if (s.name.empty() || s.name.front() == ' ' || s.name.back() == ' ') abort();
    }
  }
  return 0;
}
