#pragma once
// Class rosters: text files in the folder "data", one student per line.
#include <map>
#include <string>
#include <vector>

namespace loadnames {

// A student's sex as the class list gives it (its 性別 column); kept for the seating rules only,
// never shown.
enum class Sex : unsigned char { Unknown, Male, Female };

// The sex of each student of the roster read last, by name: empty when the list has no sex
// column. A name that stands twice with different sexes is Unknown.
extern std::map<std::string, Sex> Sexes;

// Names of the entries of "data" that contain ".txt" or ".csv", in byte order. A missing or
// unreadable folder is fatal (status 1).
std::vector<std::string> SearchFiles();
// Replaces the list with the names read from the file (decoded by DecodeText); a file that cannot
// be opened ends the program with status 2. A read error ends the reading quietly and keeps the
// names before it.
void SearchNames(const std::string& pathName, std::vector<std::string>& namelist);

// The text of a file written by another program, as UTF-8. Spreadsheets in Japan save CSV and
// text in code page 932 (Shift_JIS) unless told otherwise. Valid UTF-8 (with or without a
// byte-order mark) is returned unchanged; otherwise it is decoded from CP932 to UTF-8; bytes
// that CP932 cannot map are left as they are (drawn later as replacement characters).
std::string DecodeText(std::string bytes);

// Splits text into lines: a line ends at LF, one CR right before the LF is dropped, any other CR
// stays; the last line counts without a final LF. Each line loses its first byte-order mark.
std::vector<std::string> loadStrings(const std::string& text);
// Removes the first byte-order mark of the line, wherever it stands.
void removeUnwantedStrings(std::string& line);

}  // namespace loadnames
