#pragma once
// Saves the finished seating chart as the next numbered CSV file "output/<n>_output.csv".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace outputf {

// Writes the chart: a UTF-8 byte-order mark, then one line per row (front row first), each cell a
// comma and then the name `shiftString` gives for its code, or a single space for a cell without
// a student; LF after every line. A name holding a comma, a quote, CR or LF is quoted.
// The folder "output" is created when missing, and n is one more than the largest number among
// the existing "<n>_output.csv" entries. On success *createdFileName is the path written. On
// failure nothing is left under a numbered name, the error is logged to standard error, put in
// *error and false returned, so the caller can tell the user and offer the save again.
bool MakeOutputCsv(const std::vector<std::vector<int64_t>>& membersNumberOfSeats,
                   const std::function<std::string(int64_t)>& shiftString, std::string* createdFileName,
                   std::string* error);

}  // namespace outputf
