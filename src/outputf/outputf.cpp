/*
 * Turns a seating grid into CSV text, saves it under the next free number, alone or with a PDF,
 * and reads such text back. A save makes sure the folder exists, lists it, takes the number after
 * the largest chart and lets CreateNumbered move on if that name is taken. The new files are then
 * handed over to the user, and a refusal removes them again. The two public save functions log
 * their errors through Fail, while the helpers only report them.
 */
#include "outputf/outputf.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/base/fatal.h"
#include "platform/files/files.h"
#include "seats/seats.h"

namespace outputf {

namespace {

// Only this suffix counts when the next number is chosen. A PDF left alone under a number is
// noticed later, when creating the files finds the name taken.
constexpr std::string_view kSuffix = "_output.csv";
constexpr std::string_view kPdfSuffix = "_output.pdf";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Spreadsheet programs split a field at commas and line ends, so such names are quoted.
void AppendField(std::string& out, const std::string& name) {
  if (name.find_first_of(",\"\r\n") == std::string::npos) {
    out += name;
    return;
  }
  out += '"';
  for (char c : name) {
    // Quotes inside a quoted field are doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Returns false so that callers can log, report and leave in one statement. The error pointer may
// be null.
bool Fail(const std::string& text, std::string* error) {
  platform::LogError(text);
  if (error != nullptr) *error = text;
  return false;
}

// The files are saved; now the teacher must get them (in the browser, as downloads). If that is
// refused, nothing is kept, so the number stays free and a new press tries again.
bool HandOver(const std::vector<std::string>& paths, std::string* error) {
  for (const std::string& path : paths) {
    if (platform::HandOverFile(path, error)) continue;
    std::string ignored;
    // Removes the whole set, including files already handed over. Removal errors go to a separate
    // string, so *error keeps the reason for the refusal.
    for (const std::string& p : paths) platform::RemoveFile(p, &ignored);
    return false;
  }
  return true;
}

}  // namespace

std::optional<int64_t> ChartNumber(std::string_view name) {
  // Using <= also turns away the bare suffix, so at least one character is left for front() to
  // read.
  if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return std::nullopt;
  std::string_view digits = name.substr(0, name.size() - kSuffix.size());
  // from_chars takes no leading plus, so one is removed by hand; "+" and "++3" are refused by the
  // next check.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  // The end check refuses names such as "3a_output.csv", where the number stops early; ec covers
  // text without a number and values beyond 64 bits.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

int64_t NextChartNumber(const std::vector<std::string>& entries) {
  // Entries that merely look like charts (a_output.csv, 3_output.csv.bak) do not count.
  int64_t largest = 0;
  for (const std::string& name : entries) {
    const auto number = ChartNumber(name);
    if (number && *number > largest) largest = *number;
  }
  // Entries 3 and 7 give 8, and a folder without charts gives 1. At the largest value, adding one
  // would overflow, so 0 is returned, which CreateNumbered refuses.
  return largest == std::numeric_limits<int64_t>::max() ? 0 : largest + 1;
}

std::string ChartText(const std::vector<std::vector<int64_t>>& membersNumberOfSeats,
                      const std::function<std::string(int64_t)>& shiftString) {
  std::string text(kBom);
  for (const auto& row : membersNumberOfSeats) {
    for (int64_t code : row) {
      // The comma comes before each cell, so codes 0 and -1 with the name A give the line ",A, ".
      // ReadChart relies on the empty first field this creates.
      text += ',';
      if (code >= 0) {
        AppendField(text, shiftString(code));
      } else {
        text += ' ';
      }
    }
    text += '\n';
  }
  return text;
}

Chart ReadChart(std::string_view s) {
  if (s.substr(0, kBom.size()) == kBom) s.remove_prefix(kBom.size());
  Chart rows;
  std::vector<std::string> fields;
  std::string field;
  size_t i = 0;
  auto endRow = [&] {
    // The first field of every line is the empty one before the leading comma.
    std::vector<std::string> row;
    for (size_t k = 1; k < fields.size(); ++k) {
      const std::string& f = fields[k];
      // A free desk and a desk past the roster both come back as an empty name, so the difference
      // between them is lost on reading.
      row.push_back(f == " " || f == seats::kNil ? std::string() : f);
    }
    rows.push_back(std::move(row));
    fields.clear();
  };
  while (i < s.size()) {
    field.clear();
    // Inside quotes, commas and line ends belong to the name. A doubled quote yields one quote,
    // and a single one closes the field.
    if (s[i] == '"') {
      for (++i; i < s.size(); ++i) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          field += s[i];
        }
      }
    }
    while (i < s.size() && s[i] != ',' && s[i] != '\n') field += s[i++];
    // Drops the CR of a CRLF line end, so files with such line ends read the same.
    if (!field.empty() && field.back() == '\r' && (i >= s.size() || s[i] == '\n')) field.pop_back();
    fields.push_back(field);
    // Closes a last line that has no line end. Text that ends in LF leaves the loop without adding
    // an empty row.
    if (i >= s.size()) {
      endRow();
      break;
    }
    if (s[i++] == '\n') endRow();
  }
  return rows;
}

bool CreateNumbered(int64_t* number, std::string_view suffix, const std::string& bytes, std::string* path,
                    std::string* error) {
  std::vector<std::string> paths;
  if (!CreateNumbered(number, {{suffix, bytes}}, &paths, error)) return false;
  *path = paths[0];
  return true;
}

bool CreateNumbered(int64_t* number, const std::vector<NumberedFile>& files, std::vector<std::string>* paths,
                    std::string* error) {
  // Another copy of the program or a synced folder may have taken the number since the folder
  // was listed: move on to the next one rather than replace its file.
  for (int tries = 0; tries < 1000; ++tries) {
    // Catches the 0 that NextChartNumber gives when no number is left, and ends in the error
    // below.
    if (*number <= 0) break;
    std::vector<platform::NewFile> candidates;
    for (const NumberedFile& f : files) {
      candidates.push_back({std::string(kFolder) + "/" + std::to_string(*number) + std::string(f.suffix), f.bytes});
    }
    bool taken = false;
    if (platform::WriteNewFiles(candidates, &taken, error)) {
      paths->clear();
      for (const platform::NewFile& c : candidates) paths->push_back(c.path);
      return HandOver(*paths, error);
    }
    // Only a taken name is worth another number. Any other failure stops here with the error from
    // the write.
    if (!taken) return false;
    // Checked before the increment, which would overflow a signed value.
    if (*number == std::numeric_limits<int64_t>::max()) break;
    *number += 1;
  }
  *error = "no free chart number is left in " + std::string(kFolder);
  return false;
}

bool MakeOutputCsv(const std::vector<std::vector<int64_t>>& membersNumberOfSeats,
                   const std::function<std::string(int64_t)>& shiftString, std::string* createdFileName,
                   std::string* error) {
  // Errors are collected locally because the caller's pointer may be null; Fail copies them over
  // when it is not.
  std::string problem;
  if (!platform::EnsureDir(kFolder, &problem)) return Fail(problem, error);
  std::vector<std::string> entries;
  if (!platform::ListDir(kFolder, &entries, &problem)) return Fail(problem, error);
  int64_t number = NextChartNumber(entries);
  std::string path;
  if (!CreateNumbered(&number, kSuffix, ChartText(membersNumberOfSeats, shiftString), &path, &problem)) {
    return Fail(problem, error);
  }
  if (createdFileName != nullptr) *createdFileName = path;
  return true;
}

bool SaveChart(const std::vector<std::vector<int64_t>>& membersNumberOfSeats,
               const std::function<std::string(int64_t)>& shiftString,
               const std::function<bool(std::string* pdf, std::string* error)>& printable, std::string* csvPath,
               std::string* pdfPath, std::string* error) {
  std::string problem, pdf;
  // The PDF is made before the folder is touched, so a failed rendering creates nothing and uses
  // up no number.
  if (!printable(&pdf, &problem)) return Fail(problem, error);
  if (!platform::EnsureDir(kFolder, &problem)) return Fail(problem, error);
  std::vector<std::string> entries;
  if (!platform::ListDir(kFolder, &entries, &problem)) return Fail(problem, error);
  int64_t number = NextChartNumber(entries);
  std::vector<std::string> paths;
  // The order of this list fixes the order of the paths: CSV first, PDF second.
  if (!CreateNumbered(&number, {{kSuffix, ChartText(membersNumberOfSeats, shiftString)}, {kPdfSuffix, pdf}}, &paths,
                      &problem)) {
    return Fail(problem, error);
  }
  *csvPath = paths[0];
  *pdfPath = paths[1];
  return true;
}

}  // namespace outputf
