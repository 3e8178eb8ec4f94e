#pragma once
// Spreadsheets (.xlsx) as a roster's rows of cells.
#include <string>
#include <vector>

namespace platform {

// The cells of the first sheet of the .xlsx at `path`, row by row, as text: shared and inline
// strings as written (without their phonetic guides), numbers as the file writes them. Rows that
// hold no text are left out. False with *error, a sentence for the teacher, when the file is not
// an .xlsx that can be read (damaged, encrypted, another format).
bool ReadFirstSheet(const std::string& path, std::vector<std::vector<std::string>>* rows, std::string* error);

}  // namespace platform
