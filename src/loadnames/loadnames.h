#pragma once
// Class rosters: the class lists in the folder "data", as text (one name a line, or a table of
// columns: see table.h) or as spreadsheets (.xlsx).
#include <map>
#include <string>
#include <vector>

namespace loadnames {

// The folder of the rosters (and of the rules beside them), relative to the working folder.
inline constexpr const char* kFolder = "data";
// The path of the roster (or other file) of that name in the folder.
inline std::string RosterPath(const std::string& name) { return std::string(kFolder) + "/" + name; }

// A student's sex as the class list gives it (its 性別 column); kept for the seating rules only,
// never shown.
enum class Sex : unsigned char { Unknown, Male, Female };

// The sex of each student of the roster read last, by name: empty when the list has no sex
// column. A name that stands twice with different sexes is Unknown.
extern std::map<std::string, Sex> Sexes;

// Names of the entries of "data" that contain ".txt", ".csv", ".tsv" or ".xlsx", in byte order,
// without the lock files spreadsheet programs leave beside an open file ("~$…", ".~lock.…"). A
// missing or unreadable folder is fatal (status 1).
std::vector<std::string> SearchFiles();
// Whether a file's name makes it a roster, as SearchFiles offers them.
bool IsRosterName(const std::string& name);

// The students of a roster file, with their sexes (all Unknown, *hasSex false, when the list has
// no sex column). Text is decoded by DecodeText; a read error keeps the lines complete before it.
// False with *problem, a sentence for the teacher, when the file cannot be opened or read as a
// class list or holds no student.
struct Roster {
  std::vector<std::string> names;
  std::vector<Sex> sexes;
  bool hasSex = false;
};
bool ReadRoster(const std::string& pathName, Roster* roster, std::string* problem);

// Copies the file at `source` (dropped onto the window: any path) into data/ under its own name,
// never replacing a file there: "名簿.csv" becomes "名簿 (2).csv" and so on. *added is the name
// in data/. False with *problem, a sentence for the teacher, when it is not named as a roster or
// cannot be read or written.
bool AddRoster(const std::string& source, std::string* added, std::string* problem);

// Replaces the list with the names of the file and Sexes with their sexes. A file that cannot be
// opened ends the program with status 2; one that is no class list (see ReadRoster) leaves the
// list and Sexes empty and gives false with *problem.
bool SearchNames(const std::string& pathName, std::vector<std::string>& namelist, std::string* problem = nullptr);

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
