#pragma once
// The saved seating charts: the numbered CSV files "output/<n>_output.csv" (and the printable
// copies beside them), written and read back here only, so their name and format have one home.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outputf {

// The folder the charts are saved in, relative to the working folder.
inline constexpr const char* kFolder = "output";

// n for a folder entry named "<n>_output.csv" (n decimal, an optional "+", within 64 bits);
// nothing for any other name.
std::optional<int64_t> ChartNumber(std::string_view entryName);

// A saved chart read back: one row per row of desks, one name per desk ("" where nobody sits).
using Chart = std::vector<std::vector<std::string>>;
// Reads a chart as ChartText writes it: byte-order mark, a leading empty field on every line,
// " " for a desk without a student, "Ｎｉｌ" for a desk past the roster, quoted fields.
Chart ReadChart(std::string_view bytes);

// Writes the chart: a UTF-8 byte-order mark, then one line per row (front row first), each cell a
// comma and then the name `shiftString` gives for its code, or a single space for a cell without
// a student; LF after every line. A name holding a comma, a quote, CR or LF is quoted.
// The folder "output" is created when missing, and n is one more than the largest number among
// the existing "<n>_output.csv" entries. On success *createdFileName is the path written. On
// failure nothing is left under a numbered name, the error is logged to standard error, put in
// *error and false returned, so the caller can tell the user and offer the save again.
// A chart is never written over another: should its name be taken between listing the folder
// and creating the file, the next number is used. The file and folder are flushed to disk first.
bool MakeOutputCsv(const std::vector<std::vector<int64_t>>& membersNumberOfSeats,
                   const std::function<std::string(int64_t)>& shiftString, std::string* createdFileName,
                   std::string* error);

// The pieces of a save, for other files saved beside the chart under the same numbering.
// The number after the largest "<n>_output.csv" among a folder's entry names; 0 when none is left.
int64_t NextChartNumber(const std::vector<std::string>& entries);
// The chart's bytes.
std::string ChartText(const std::vector<std::vector<int64_t>>& membersNumberOfSeats,
                      const std::function<std::string(int64_t)>& shiftString);
// Creates "output/<*number><suffix>" holding `bytes` without ever replacing a file; while that
// name is taken *number moves on to the next. On success *path is the file's path. Does not log.
bool CreateNumbered(int64_t* number, std::string_view suffix, const std::string& bytes, std::string* path,
                    std::string* error);
// The same for files saved together under one number, all of them or none: while any of their
// names is taken, all move on to the next number. *paths follow the order of `files`.
struct NumberedFile {
  std::string_view suffix;
  std::string bytes;
};
bool CreateNumbered(int64_t* number, const std::vector<NumberedFile>& files, std::vector<std::string>* paths,
                    std::string* error);

// Saves the chart as MakeOutputCsv does and, under the same number, "output/<n>_output.pdf" with
// the bytes `printable` makes (it may fail with an error). Both files are written or neither, and
// neither replaces a file. On failure the error is logged, put in *error and false returned.
bool SaveChart(const std::vector<std::vector<int64_t>>& membersNumberOfSeats,
               const std::function<std::string(int64_t)>& shiftString,
               const std::function<bool(std::string* pdf, std::string* error)>& printable, std::string* csvPath,
               std::string* pdfPath, std::string* error);

}  // namespace outputf
