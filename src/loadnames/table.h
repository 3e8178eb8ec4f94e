#pragma once
// A class list as a table: the rows and cells of CSV or tab-separated text, and the students
// picked out of them (the name column, the sex column, the header and title rows).
#include <string>
#include <vector>

#include "loadnames/loadnames.h"

namespace loadnames {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// Cells of lines already split by loadStrings. Tab-separated when any line holds a tab, else
// comma-separated. Quoting follows RFC 4180: a field that starts with a double quote runs to the
// closing one (commas, tabs and line ends inside belong to it, "" is one quote); a quote inside
// an unquoted field is kept as it stands, as is a quote that is never closed. A line with no
// separator and no leading quote is one cell holding the whole line.
Table ParseTable(const std::vector<std::string>& lines);

struct Student {
  std::string name;
  Sex sex = Sex::Unknown;
};

// The students of a table. A header row among the first lines names the columns (title rows
// above it are skipped); without one, a table of one cell a line is a student a line (an empty
// line too), and a wider table takes its first column that is not all numbers, readings or sex
// codes. False with *problem (a sentence for the teacher) when there is no name column or no
// student at all.
bool PickStudents(const Table& table, std::vector<Student>* students, bool* hasSex, std::string* problem);

// Whether a row names the columns: it has a name heading (氏名, 名前, 姓 and 名 …) or two of the
// other headings a class list has (番号, ふりがな, 性別 …).
bool IsHeaderRow(const Row& row);

// How a header cell or a code compares: full-width letters and digits as ASCII, lower case, no
// spaces of either width, no byte-order mark.
std::string Folded(const std::string& cell);

}  // namespace loadnames
