/*
 * Turns a class list on disk into names and sexes. ReadRoster loads the bytes and sends them
 * either to the spreadsheet reader or through DecodeText, loadStrings and ParseTable; both ways
 * meet in PickStudents, whose students fill the two parallel vectors of a Roster. SearchNames does
 * this for the list in play and rebuilds the shared map Sexes along with it, clearing both first
 * so that a failure leaves nothing of the previous list.
 */
#include "loadnames/loadnames.h"

#include <algorithm>
#include <utility>

#include "loadnames/table.h"
#include "platform/base/fatal.h"
#include "platform/files/files.h"
#include "platform/files/sheet.h"
#include "platform/files/textcode.h"

namespace loadnames {

std::map<std::string, Sex> Sexes;

namespace {
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// A spreadsheet is a zip package (an encrypted one an OLE compound file), whatever its name says.
bool LooksLikeSheet(const std::string& bytes) {
  // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test
  // that doesn't scan the file.
  return bytes.rfind("PK\x03\x04", 0) == 0 || bytes.rfind("\xD0\xCF\x11\xE0", 0) == 0;
}
}  // namespace

bool IsRosterName(const std::string& name) {
  if (name.rfind("~$", 0) == 0 || name.rfind(".~lock.", 0) == 0) return false;
  for (const char* ext : {".txt", ".csv", ".tsv", ".xlsx"}) {
    // The ending may stand anywhere and its case counts: "a.csv.bak" passes, "A.CSV" does not.
    // AddRoster relies on a match meaning that the name holds a dot.
    if (name.find(ext) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> SearchFiles() {
  std::vector<std::string> entries;
  std::string error;
  if (!platform::ListDir(kFolder, &entries, &error)) platform::Fatal(error);
  std::vector<std::string> files;
  for (const std::string& name : entries) {
    if (IsRosterName(name)) files.push_back(name);
  }
  return files;
}

bool ReadRoster(const std::string& pathName, Roster* roster, std::string* problem) {
  *roster = Roster();
  std::string bytes, error;
  {
    // The probe tells a file that cannot be opened, which fails here, from one that breaks off
    // while being read, which goes on with the lines it has.
    platform::LineReader probe;
    if (!probe.Open(pathName, &error)) {
      *problem = "ファイルを開けません（" + error + "）";
      return false;
    }
  }
  // The whole file at once: whether it is UTF-8 can only be told from all of its bytes.
  if (!platform::ReadWholeFile(pathName, &bytes, &error)) {
    // A read error keeps the lines that were complete before it.
    const size_t lastLf = bytes.rfind('\n');
    // "A\nB\nC" cut short has its last LF at 3 and shrinks to 4 bytes, "A\nB\n": the half-read C
    // must not become a student.
    bytes.resize(lastLf == std::string::npos ? 0 : lastLf + 1);
  }
  Table table;
  // Either sign is enough. The sheet reader gets the path, so the bytes serve here for the
  // signature alone.
  if (pathName.find(".xlsx") != std::string::npos || LooksLikeSheet(bytes)) {
    if (!platform::ReadFirstSheet(pathName, &table, problem)) return false;
  } else {
    table = ParseTable(loadStrings(DecodeText(std::move(bytes))));
  }
  std::vector<Student> students;
  if (!PickStudents(table, &students, &roster->hasSex, problem)) return false;
  for (Student& s : students) {
    roster->names.push_back(std::move(s.name));
    roster->sexes.push_back(s.sex);
  }
  return true;
}

bool SearchNames(const std::string& pathName, std::vector<std::string>& namelist, std::string* problem) {
  namelist.clear();
  Sexes.clear();
  {
    // Only a file that cannot be opened ends the program; a folder opens and then fails to read.
    std::string error;
    platform::LineReader probe;
    if (!probe.Open(pathName, &error)) platform::Exit(error, 2);
  }
  Roster roster;
  std::string why;
  if (!ReadRoster(pathName, &roster, &why)) {
    if (problem) *problem = why;
    return false;
  }
  if (roster.hasSex) {
    for (size_t k = 0; k < roster.names.size(); ++k) {
      const auto [at, added] = Sexes.emplace(roster.names[k], roster.sexes[k]);
      // Unknown sticks: after Male and Female have met under one name, a further Male differs from
      // Unknown and sets Unknown again.
      if (!added && at->second != roster.sexes[k]) at->second = Sex::Unknown;
    }
  }
  namelist = std::move(roster.names);
  return true;
}

std::string DecodeText(std::string bytes) {
  if (platform::IsValidUtf8(bytes)) return bytes;
  std::string text;
  platform::Cp932ToUtf8(bytes, &text);
  return text;
}

std::vector<std::string> loadStrings(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    // Stepping past the LF keeps the loop moving, and a final LF adds no empty line: "A\n" is one
    // line, "A\n\n" is two.
    const size_t next = lf == std::string::npos ? text.size() : lf + 1;
    size_t end = lf == std::string::npos ? text.size() : lf;
    if (lf != std::string::npos && end > start && text[end - 1] == '\r') --end;
    std::string line = text.substr(start, end - start);
    removeUnwantedStrings(line);
    lines.push_back(std::move(line));
    start = next;
  }
  return lines;
}

void removeUnwantedStrings(std::string& line) {
  const size_t at = line.find(kByteOrderMark);
  if (at != std::string::npos) line.erase(at, 3);
}

}  // namespace loadnames
