// The .xlsx reader on arbitrary packages: it never reads out of bounds, leaks or hangs, refuses
// with a reason or gives rows that each hold some text within the columns a sheet can have; and
// what it reads, the class-list table takes without fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "loadnames/table.h"
#include "platform/files/desktop/xlsx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<std::string>> rows;
  std::string error;
  if (!platform::SheetFromXlsx(std::string(reinterpret_cast<const char*>(data), size), &rows, &error)) {
    if (error.empty() || !rows.empty()) abort();
    return 0;
  }
  for (const auto& row : rows) {
    if (row.size() > 16384) abort();
    bool text = false;
    for (const auto& cell : row) text |= !cell.empty();
    if (!text) abort();
  }
  std::vector<loadnames::Student> students;
  bool hasSex = false;
  std::string problem;
  if (loadnames::PickStudents(rows, &students, &hasSex, &problem) == students.empty()) abort();
  return 0;
}
