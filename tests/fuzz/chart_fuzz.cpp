// Chart numbering and writing. The input is split at the first byte 0x00 into the names of
// entries already in output/ (separated by '/') and the roster (separated by LF); the grid is as
// wide as the first byte says. Checks: the chart's bytes read back as exactly the grid's names,
// the file written holds exactly those bytes, its number is the one the listing gives, and no
// earlier entry is touched.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outputf/outputf.h"
#include "platform/files/files.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& s, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = s.find(at, start);
    parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Reads the chart back as a spreadsheet would: fields after the leading empty one, quotes
// doubled inside quoted fields, LF ending a row outside quotes.
std::vector<std::vector<std::string>> ReadBack(const std::string& text) {
  if (text.rfind("\xEF\xBB\xBF", 0) != 0) abort();
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool first = true;
  size_t i = 3;
  while (i < text.size()) {
    char c = text[i];
    if (c == ',') {
      if (!first) row.push_back(field);
      first = false;
      field.clear();
      ++i;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) abort();
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
      }
    } else if (c == '\n') {
      if (!first) row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      first = true;
      ++i;
    } else {
      if (first) abort();  // every row starts with an empty field
      field += c;
      ++i;
    }
  }
  if (!first || !row.empty()) abort();  // the last row ends with LF
  return rows;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnterScratch();
  if (size == 0) return 0;
  const int columns = 1 + data[0] % 20;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = rest.find('\0');
  const std::string entryPart = split == std::string::npos ? std::string() : rest.substr(0, split);
  const std::vector<std::string> roster = Split(split == std::string::npos ? rest : rest.substr(split + 1), '\n');

  std::error_code ec;
  fs::remove_all("output", ec);
  fs::create_directory("output");
  std::vector<std::string> entries;
  if (!entryPart.empty()) {
    for (const std::string& name : Split(entryPart, '/')) {
      if (name.empty() || name == "." || name == ".." || name.size() > 200) continue;
      std::ofstream("output/" + name) << "old";
      entries.push_back(name);
    }
  }

  // A grid of whole rows: seat codes in order, every seventh desk switched off.
  std::vector<std::vector<int64_t>> grid;
  const int cells = static_cast<int>(roster.size());
  for (int at = 0; at < cells && grid.size() < 20; at += columns) {
    std::vector<int64_t> row;
    for (int c = 0; c < columns; ++c) row.push_back(at + c < cells ? ((at + c) % 7 == 6 ? -2 : at + c) : -1);
    grid.push_back(row);
  }
  const auto name = [&](int64_t code) { return roster[code]; };

  const std::string text = outputf::ChartText(grid, name);
  const auto rows = ReadBack(text);
  if (rows.size() != grid.size()) abort();
  for (size_t r = 0; r < grid.size(); ++r) {
    if (rows[r].size() != grid[r].size()) abort();
    for (size_t c = 0; c < grid[r].size(); ++c) {
      if (rows[r][c] != (grid[r][c] >= 0 ? roster[grid[r][c]] : " ")) abort();
    }
  }

  std::vector<std::string> listed;
  std::string error;
  if (!platform::ListDir("output", &listed, &error)) abort();
  const int64_t number = outputf::NextChartNumber(listed);
  std::string path;
  const bool saved = outputf::MakeOutputCsv(grid, name, &path, &error);
  if (number == 0) {
    if (saved) abort();  // no number left: nothing may be written
  } else {
    if (!saved) abort();
    if (path != "output/" + std::to_string(number) + "_output.csv") abort();
    if (Read(path) != text) abort();
  }
  for (const std::string& e : entries) {
    if (Read("output/" + e) != "old") abort();
  }
  return 0;
}
