/*
 * Cuts lines of text into cells and finds the students among them. ParseTable calls Field for one
 * cell after another; PickStudents then looks for a header row by its headings or, where there is
 * none, judges the columns by their contents. Both ways end in column indexes, -1 for a column not
 * found, from which one last loop reads the students; a headerless table of one cell a line skips
 * that loop. Headings and codes are compared through Folded, while names from a wider table go
 * through Trimmed and so keep their inner spaces.
 */
#include "loadnames/table.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/base/utf8.h"

namespace loadnames {

namespace {

// --- cells ------------------------------------------------------------------------------------

// One field from `at` in `lines[*row]`; a quoted field may run on over the following lines.
std::string Field(const std::vector<std::string>& lines, size_t* row, size_t* at, char sep) {
  // *at may equal the line's length, which gives an empty field. On return it stands on the
  // separator or at the end of lines[*row], and *row may have moved to a later line.
  const std::string* line = &lines[*row];
  if (*at < line->size() && (*line)[*at] == '"') {
    std::string field;
    // Working copies: *row and *at move only once the quote closes, so a quote that never closes
    // falls through to the plain reading below from the old place.
    size_t r = *row, i = *at + 1;
    while (true) {
      const std::string& l = lines[r];
      if (i >= l.size()) {
        if (r + 1 >= lines.size()) break;  // never closed: the quote is an ordinary character
        field += '\n';
        ++r;
        i = 0;
        continue;
      }
      if (l[i] != '"') {
        field += l[i++];
        continue;
      }
      // Has to be tested before the closing case: in "a""b" the middle pair gives one quote and
      // the field is a"b.
      if (i + 1 < l.size() && l[i + 1] == '"') {
        field += '"';
        i += 2;
        continue;
      }
      // Closed. Whatever stands between the closing quote and the separator is kept, as
      // spreadsheets do.
      ++i;
      // "a"x,b gives ax and stops at the comma; min turns a separator that isn't found into the
      // end of the line.
      const size_t end = std::min(l.find(sep, i), l.size());
      field += l.substr(i, end - i);
      *row = r;
      *at = end;
      return field;
    }
  }
  const size_t end = std::min(line->find(sep, *at), line->size());
  std::string field = line->substr(*at, end - *at);
  *at = end;
  return field;
}

// --- what a cell is -----------------------------------------------------------------------------

bool IsSpace(char32_t cp) {
  // Besides the ASCII space and tab: the full-width space and the byte-order mark. Line ends count
  // because a quoted cell can hold them.
  return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xFEFF || cp == '\r' || cp == '\n';
}

// A name cell without the spaces around it, of either width.
std::string Trimmed(const std::string& cell) {
  size_t begin = 0, end = 0, i = 0;
  bool seen = false;
  while (i < cell.size()) {
    // DecodeUtf8 moves i past the character, so its first byte has to be noted before the call:
    // begin takes the start of the first visible character, end the byte after the last one.
    const size_t at = i;
    if (!IsSpace(static_cast<char32_t>(platform::DecodeUtf8(cell, &i)))) {
      if (!seen) begin = at;
      seen = true;
      end = i;
    }
  }
  return seen ? cell.substr(begin, end - begin) : std::string();
}

bool IsNumber(const std::string& folded) {
  // Expects folded text, so that full-width digits count too; an empty cell is no number.
  return !folded.empty() && std::all_of(folded.begin(), folded.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Kana of either width, with the long vowel mark and the middle dot: how a reading is written.
bool IsReading(const std::string& cell) {
  size_t i = 0;
  bool any = false;
  while (i < cell.size()) {
    const char32_t cp = static_cast<char32_t>(platform::DecodeUtf8(cell, &i));
    if (IsSpace(cp)) continue;
    // Hiragana, full-width katakana, half-width katakana. A single kanji or letter makes the whole
    // cell no reading, and a cell of spaces alone is none either.
    if (!((cp >= 0x3041 && cp <= 0x309F) || (cp >= 0x30A0 && cp <= 0x30FF) || (cp >= 0xFF65 && cp <= 0xFF9F))) {
      return false;
    }
    any = true;
  }
  return any;
}

// The keys are lower case because the word arrives folded. The digit codes are left to SexCell: in
// a table without a header, a column of 1 and 2 must count as numbers, not as sexes.
Sex SexWord(const std::string& folded) {
  static const std::map<std::string, Sex> words = {
      {"男", Sex::Male},   {"男子", Sex::Male},   {"男性", Sex::Male},   {"m", Sex::Male},
      {"male", Sex::Male}, {"女", Sex::Female},   {"女子", Sex::Female}, {"女性", Sex::Female},
      {"f", Sex::Female},  {"female", Sex::Female},
  };
  const auto it = words.find(folded);
  return it == words.end() ? Sex::Unknown : it->second;
}

// A sex cell under a 性別 header: the words, or the codes of JIS X 0303 (0 and 9 are unknown).
Sex SexCell(const std::string& cell) {
  const std::string f = Folded(cell);
  if (f == "1") return Sex::Male;
  if (f == "2") return Sex::Female;
  return SexWord(f);
}

// NameOrGiven is 名前, a whole name or a given name depending on whether a family column stands
// beside it; PickStudents decides. Number, Reading and Other pick no column and serve only to
// recognise a header row.
enum class Heading { None, Name, Family, Given, NameOrGiven, Number, Reading, Sex, Other };

Heading HeadingOf(const std::string& cell) {
  const std::string f = Folded(cell);
  if (f.empty()) return Heading::None;
  // Whole words only where they could stand inside a name (きよみ, 山田かな).
  for (const char* w : {"よみ", "ヨミ", "かな", "カナ", "読み"}) {
    if (f == w) return Heading::Reading;
  }
  // Tested before the name headings and anywhere in the cell: 氏名（カナ） folds to 氏名(カナ) and must be a
  // reading, not the name column. Folding leaves half-width kana alone, hence the separate ﾌﾘｶﾞﾅ.
  for (const char* w : {"ふりがな", "フリガナ", "ﾌﾘｶﾞﾅ", "よみがな", "ヨミガナ", "(かな)", "(カナ)", "(よみ)"}) {
    if (f.find(w) != std::string::npos) return Heading::Reading;
  }
  if (f == "名前") return Heading::NameOrGiven;
  for (const char* w : {"氏名", "生徒名", "児童名", "name"}) {
    if (f == w) return Heading::Name;
  }
  // 生徒氏名, 児童氏名 and the like.
  if (f.size() > 6 && f.compare(f.size() - 6, 6, "氏名") == 0) return Heading::Name;
  for (const char* w : {"姓", "氏", "苗字"}) {
    if (f == w) return Heading::Family;
  }
  if (f == "名") return Heading::Given;
  for (const char* w : {"出席番号", "番号", "no", "no.", "番"}) {
    if (f == w) return Heading::Number;
  }
  for (const char* w : {"性別", "男女", "sex", "gender"}) {
    if (f == w) return Heading::Sex;
  }
  for (const char* w : {"学籍番号", "学年", "組", "クラス", "class"}) {
    if (f == w) return Heading::Other;
  }
  return Heading::None;
}

}  // namespace

bool IsHeaderRow(const Row& row) {
  int known = 0;
  bool family = false, given = false;
  for (const std::string& cell : row) {
    const Heading h = HeadingOf(cell);
    if (h == Heading::Name || h == Heading::NameOrGiven) return true;
    family |= h == Heading::Family;
    given |= h == Heading::Given;
    if (h != Heading::None) ++known;
  }
  // A lone heading of another kind is not enough, as such a word can also be plain data: 番号 with
  // 性別 makes a header, 姓 by itself does not.
  return (family && given) || known >= 2;
}

namespace {

constexpr size_t kHeaderSearch = 10;  // the rows a header may stand in, title rows above it

size_t NonEmpty(const Row& row) {
  return static_cast<size_t>(
      std::count_if(row.begin(), row.end(), [](const std::string& c) { return !Trimmed(c).empty(); }));
}

std::string CellAt(const Row& row, int column) {
  // Rows may differ in length, so a column beyond the row's end reads as empty, as does column -1.
  return column >= 0 && static_cast<size_t>(column) < row.size() ? Trimmed(row[column]) : std::string();
}

}  // namespace

std::string Folded(const std::string& cell) {
  std::string out;
  size_t i = 0;
  while (i < cell.size()) {
    char32_t cp = static_cast<char32_t>(platform::DecodeUtf8(cell, &i));
    if (IsSpace(cp)) continue;
    // Full-width forms lie 0xFEE0 above ASCII: Ａ is 0xFF21 and becomes 0x41, A. The lower-casing
    // has to follow, so that it ends as a.
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
    if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    platform::AppendUtf8(&out, static_cast<int>(cp));
  }
  return out;
}

Table ParseTable(const std::vector<std::string>& lines) {
  // One tab anywhere, even inside quotes, decides for the whole file, and commas are then ordinary
  // text.
  const bool tabs =
      std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find('\t') != std::string::npos; });
  const char sep = tabs ? '\t' : ',';
  Table table;
  for (size_t r = 0; r < lines.size(); ++r) {
    Row row;
    size_t at = 0;
    while (true) {
      // r goes in by address: a quoted field that runs on leaves r at the line where it closed, so
      // the check below and the outer loop continue from there.
      row.push_back(Field(lines, &r, &at, sep));
      // Checked before stepping over a separator, so "a," gives two cells, the second empty, and
      // an empty line gives one empty cell.
      if (at >= lines[r].size()) break;
      ++at;  // the separator
    }
    table.push_back(std::move(row));
  }
  return table;
}

bool PickStudents(const Table& table, std::vector<Student>* students, bool* hasSex, std::string* problem) {
  students->clear();
  *hasSex = false;
  const size_t rows = table.size();

  // header == rows means that no header was found; the final loop tests for this as well.
  size_t header = rows;
  for (size_t r = 0; r < std::min(rows, kHeaderSearch); ++r) {
    if (IsHeaderRow(table[r])) {
      header = r;
      break;
    }
  }

  int family = -1, given = -1, name = -1, sex = -1;
  size_t first = 0;
  if (header < rows) {
    const Row& h = table[header];
    int nameOrGiven = -1;
    for (int c = 0; c < static_cast<int>(h.size()); ++c) {
      switch (HeadingOf(h[c])) {
        case Heading::Name: if (name < 0) name = c; break;
        case Heading::Family: if (family < 0) family = c; break;
        case Heading::Given: if (given < 0) given = c; break;
        case Heading::NameOrGiven: if (nameOrGiven < 0) nameOrGiven = c; break;
        case Heading::Sex: if (sex < 0) sex = c; break;
        default: break;
      }
    }
    // 姓 with 名前 makes 名前 the given name. If either half is still missing, both are dropped and 名前
    // serves as the whole name, unless a 氏名 column was found.
    if (given < 0 && family >= 0) given = nameOrGiven;
    if (family < 0 || given < 0) {
      family = given = -1;
      if (name < 0) name = nameOrGiven;
    }
    // Reached by a header such as 番号, 性別: the columns are named, but none of them holds a name.
    if (name < 0 && family < 0) {
      std::string words;
      for (const std::string& cell : h) {
        const std::string t = Trimmed(cell);
        if (t.empty()) continue;
        if (!words.empty()) words += ", ";
        words += t;
      }
      *problem = "氏名の列が見つかりません（見出し: " + words + "）";
      return false;
    }
    first = header + 1;
  } else if (std::all_of(table.begin(), table.end(), [](const Row& row) { return row.size() <= 1; })) {
    // One name a line, as the lists have always been read: every line a student, as it stands.
    for (const Row& row : table) students->push_back({row.empty() ? std::string() : row[0], Sex::Unknown});
    if (students->empty()) *problem = "生徒の名前がありません";
    return !students->empty();
  } else {
    // Title rows above the students hold fewer cells than a student's row.
    std::map<size_t, size_t> widths;
    // Counts how many rows have n filled cells; blank rows have no say.
    for (const Row& row : table) {
      if (const size_t n = NonEmpty(row)) ++widths[n];
    }
    size_t usual = 0, most = 0;
    for (const auto& [n, count] : widths) {
      // The map runs from narrow to wide, so >= lets the wider row win a tie. With one title of 1
      // cell above 30 rows of 3, usual is 3 and the title is skipped.
      if (count >= most) usual = n, most = count;
    }
    while (first < rows && first < kHeaderSearch && NonEmpty(table[first]) < usual) ++first;

    size_t width = 0;
    for (size_t r = first; r < rows; ++r) width = std::max(width, table[r].size());
    int fallback = -1;
    for (int c = 0; c < static_cast<int>(width); ++c) {
      // Each filled cell can only clear these flags, so one exception settles it; any keeps an
      // empty column from passing as all numbers. With columns 1, さとう, 佐藤, 男 the first is skipped,
      // the second becomes fallback, the third name and the fourth sex.
      bool any = false, numbers = true, readings = true, sexes = true;
      for (size_t r = first; r < rows; ++r) {
        const std::string cell = CellAt(table[r], c);
        if (cell.empty()) continue;
        any = true;
        const std::string f = Folded(cell);
        numbers &= IsNumber(f);
        readings &= IsReading(cell);
        sexes &= SexWord(f) != Sex::Unknown;
      }
      if (!any) continue;
      if (sexes && sex < 0) sex = c;
      if (numbers || sexes) continue;
      if (fallback < 0) fallback = c;
      if (!readings && name < 0) name = c;
    }
    // A class that writes its names in kana alone (a first grade, say).
    if (name < 0) name = fallback;
    if (name < 0) {
      *problem = "氏名の列が見つかりません";
      return false;
    }
  }

  *hasSex = sex >= 0;
  for (size_t r = first; r < rows; ++r) {
    const Row& row = table[r];
    if (header < rows && row == table[header]) continue;  // the header again, as a long export repeats it
    std::string who;
    if (family >= 0) {
      const std::string a = CellAt(row, family), b = CellAt(row, given);
      // 山田 and 花子 are joined by a full-width space; when one half is missing the other stands
      // without it.
      who = a.empty() ? b : b.empty() ? a : a + "\u3000" + b;
    } else {
      who = CellAt(row, name);
    }
    // Unlike the list of one name a line, where an empty line is a student, a row without a name
    // is passed over here.
    if (who.empty()) continue;
    students->push_back({who, sex >= 0 ? SexCell(CellAt(row, sex)) : Sex::Unknown});
  }
  if (students->empty()) {
    *problem = "生徒の名前がありません";
    return false;
  }
  return true;
}

}  // namespace loadnames
