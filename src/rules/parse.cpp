// Reading the rules file and the previous chart.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "platform/files/files.h"
#include "rules/rules.h"

namespace rules {

namespace {

// The UTF-8 byte order mark. Parse drops it before splitting lines, since left in place it would
// sit in front of the first keyword and keep it from matching.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// substr cuts p.size() down to what s has left, so a text shorter than the prefix compares unequal
// instead of reading past the end.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Blanks around names and keywords: ASCII space, tab and the ideographic space.
std::string_view Trim(std::string_view s) {
  // One blank goes per turn, so ASCII and ideographic blanks may be mixed in any order. The
  // ideographic space is three bytes in UTF-8, hence the step of 3.
  for (;;) {
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
      s.remove_prefix(1);
    } else if (StartsWith(s, "\u3000")) {
      s.remove_prefix(3);
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
      // The size test in the next branch must come before its substr: with fewer than three bytes,
      // s.size() - 3 would wrap round and substr would throw.
      s.remove_suffix(1);
    } else if (s.size() >= 3 && s.substr(s.size() - 3) == "\u3000") {
      s.remove_suffix(3);
    } else {
      break;
    }
  }
  return s;
}

// The first of several spellings of one mark: where it starts and how long it is.
std::pair<size_t, size_t> FindAny(std::string_view s, std::initializer_list<std::string_view> marks) {
  // With no mark found the result is {npos, 0}. Callers rely on this, because substr(0, npos) then
  // yields the whole text.
  std::pair<size_t, size_t> best{std::string_view::npos, 0};
  for (std::string_view m : marks) {
    size_t at = s.find(m);
    // The strict < lets the mark listed first win when two start at the same place, so a longer
    // mark must come before its own prefix, as "\r\n" before "\r".
    if (at < best.first) best = {at, m.size()};
  }
  return best;
}

// Gives one part more than there are marks: "A,,B" makes three parts with an empty one in the
// middle, and an empty text makes one empty part. Callers skip the empty ones themselves. The
// parts are views into s and hold no copy.
std::vector<std::string_view> SplitAny(std::string_view s, std::initializer_list<std::string_view> marks) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto [at, len] = FindAny(s, marks);
    if (at == std::string_view::npos) break;
    parts.push_back(s.substr(0, at));
    s.remove_prefix(at + len);
  }
  parts.push_back(s);
  return parts;
}

// Keywords and numbers are written half-width or full-width, with or without blanks, in any case:
// full-width digits and letters become ASCII, blanks go, ASCII letters go to lower case.
std::string Fold(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    // Read as unsigned, because a plain char may be negative: the test against 0xEF would then
    // fail, and tolower is undefined for such values.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // U+FF01..U+FF5E are the full-width forms of ASCII 0x21..0x7E: EF BC 81..EF BD 9E.
    if (c == 0xEF && i + 2 < s.size()) {
      const unsigned char b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
      // Puts the three UTF-8 bytes together. ３ is EF BC 93, which gives 0xFF13; less 0xFF01 plus
      // 0x21 that is 0x33, the ASCII 3.
      int cp = ((c & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        out += static_cast<char>(std::tolower(cp - 0xFF01 + 0x21));
        i += 3;
        continue;
      }
    }
    if (StartsWith(s.substr(i), "\u3000")) {
      i += 3;
      continue;
    }
    if (StartsWith(s.substr(i), "\u00D7")) {  // the multiplication sign, as in 3×2
      out += 'x';
      i += 2;
      continue;
    }
    // Bytes from 0x80 up are copied unchanged, one at a time, so kanji and kana come through whole
    // while ASCII is lowered.
    if (c != ' ' && c != '\t') out += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    ++i;
  }
  return out;
}

// A whole number of ASCII digits, nothing else.
std::optional<int> Number(std::string_view s) {
  // Six characters at most keeps the value within 999999, so later arithmetic on it has room in an
  // int.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end test refuses trailing text, so "3a" is no number. from_chars does take a leading
  // minus, which is why the callers test for values below 1.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Spellings are compared with text that has been through Fold, so a new one must be written in
// lower case and without blanks, as "boysandgirls" is; otherwise it would never match.
struct Keyword {
  std::string_view spelling;
  Kind kind;
  bool numbered;  // takes a number: 前3, 離す2, 列5-6
  bool named;     // takes names after a colon
  Span::What what = Span::Columns;  // Area: columns or rows
};
// Longer spellings first, so 前回… is not read as 前.
constexpr Keyword kKeywords[] = {
    {"男女", Kind::Mixed, false, true},
    {"boysandgirls", Kind::Mixed, false, true},
    {"mixed", Kind::Mixed, false, true},
    {"列", Kind::Area, true, true, Span::Columns},
    {"columns", Kind::Area, true, true, Span::Columns},
    {"column", Kind::Area, true, true, Span::Columns},
    {"行", Kind::Area, true, true, Span::Rows},
    {"rows", Kind::Area, true, true, Span::Rows},
    {"row", Kind::Area, true, true, Span::Rows},
    {"隣", Kind::Together, false, true},
    {"beside", Kind::Together, false, true},
    {"近く", Kind::Together, false, true},
    {"near", Kind::Together, false, true},
    {"前回の隣と離す", Kind::NewNeighbours, false, false},
    {"newneighbours", Kind::NewNeighbours, false, false},
    {"newneighbors", Kind::NewNeighbours, false, false},
    {"前回と別の席", Kind::NewSeat, false, false},
    {"newseat", Kind::NewSeat, false, false},
    {"前", Kind::Front, true, true},
    {"front", Kind::Front, true, true},
    {"後ろ", Kind::Back, true, true},
    {"後", Kind::Back, true, true},
    {"back", Kind::Back, true, true},
    {"離す", Kind::Apart, true, true},
    {"apart", Kind::Apart, true, true},
    {"固定", Kind::Fixed, false, true},
    {"fixed", Kind::Fixed, false, true},
};

// Returns false every time, so that a parser can record the problem and leave in one statement.
bool Fail(Problem* problem, int line, std::string text) {
  *problem = {line, std::move(text)};
  return false;
}

// "3 x 2": column x row, counted from 1, as the reveal writes a desk.
std::optional<seats::Seat> Desk(std::string_view text) {
  const std::string folded = Fold(text);
  const size_t x = folded.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto column = Number(std::string_view(folded).substr(0, x));
  auto row = Number(std::string_view(folded).substr(x + 1));
  if (!column || !row || *column < 1 || *row < 1) return std::nullopt;
  // The text has the column first and the seat has the row first, both counted from 0 here: "3 x
  // 2" becomes {1, 2}.
  return seats::Seat{*row - 1, *column - 1};
}

// "5-6", "5~6" or "5": a range of columns or rows counted from 1.
std::optional<std::pair<int, int>> Range(std::string_view folded) {
  // Fold has already made the full-width dash and tilde ASCII. "5-6" gives {4, 5} and "5" gives
  // {4, 4}; "6-5" and "0-2" are refused. The upper end is not held against the room, whose size is
  // not known here.
  const size_t dash = folded.find_first_of("-~");
  auto lo = Number(folded.substr(0, dash));
  auto hi = dash == std::string_view::npos ? lo : Number(folded.substr(dash + 1));
  if (!lo || !hi || *lo < 1 || *hi < *lo) return std::nullopt;
  return std::pair<int, int>{*lo - 1, *hi - 1};
}

// One item of a set of desks: 列6, 行2-3, columns 5-6, 1 x 2.
std::optional<Span> AreaItem(std::string_view text) {
  const std::string folded = Fold(text);
  for (const Keyword& k : kKeywords) {
    if (k.kind != Kind::Area || !StartsWith(folded, k.spelling)) continue;
    // When the range can't be read the loop goes on, as "columns" also starts with "column", and
    // the text is tried as a single desk at the end.
    if (auto r = Range(std::string_view(folded).substr(k.spelling.size()))) return Span{k.what, r->first, r->second};
  }
  if (auto d = Desk(text)) return Span{Span::Desk, d->first, d->second};
  return std::nullopt;
}

// "席 窓側 = 列6" or "desks door = 1 x 1, 1 x 2": a set of desks named for later lines.
bool ParseSet(std::string_view text, int line, std::map<std::string, Rule>* sets, Problem* problem) {
  const std::string how = "席の組は「席 窓側 = 列6」や「席 ドア = 1 x 1, 1 x 2」と書いてください";
  auto [eq, eqLen] = FindAny(text, {"=", "\uFF1D"});
  if (eq == std::string_view::npos) return Fail(problem, line, how);
  std::string_view head = Trim(text.substr(0, eq));
  for (std::string_view k : {"席", "desks", "Desks", "DESKS"}) {
    if (StartsWith(head, k)) {
      head = Trim(head.substr(k.size()));
      break;
    }
  }
  // The key comes from NameKey, so blanks and width make no difference when a later line uses the
  // set. The spelling as typed stays in set.set for the messages.
  const std::string name = NameKey(head);
  if (name.empty()) return Fail(problem, line, how);
  Rule set;
  set.kind = Kind::Area;
  set.line = line;
  set.set = std::string(head);
  for (std::string_view part : SplitAny(text.substr(eq + eqLen), {",", "\uFF0C", "\u3001"})) {
    if (Trim(part).empty()) continue;
    auto item = AreaItem(Trim(part));
    if (!item) return Fail(problem, line, "「" + std::string(Trim(part)) + "」は席として読めません（列6、行2-3、3 x 2 など）");
    set.area.push_back(*item);
  }
  if (set.area.empty()) return Fail(problem, line, how);
  // Two spellings with the same key count as the same set, and the second is an error rather than
  // a replacement. This must stay ahead of the move below, as the message reads set.set.
  if (sets->count(name)) return Fail(problem, line, "「" + set.set + "」という席の組はもうあります");
  (*sets)[name] = std::move(set);
  return true;
}

// The pattern of a Mixed rule.
std::optional<Pattern> PatternOf(std::string_view body) {
  const std::string f = Fold(body);
  if (f == "市松" || f == "checker" || f == "checkerboard" || f == "checkered") return Pattern::Checker;
  if (f == "列" || f == "columns" || f == "column") return Pattern::Columns;
  if (f == "横" || f == "side" || f == "sidebyside") return Pattern::Side;
  return std::nullopt;
}

// Adds one rule to the list, or fills in the problem and returns false. The table is tried from
// the top: a keyword that doesn't fit what follows it is passed over with continue, while a
// mistake in a line whose keyword is settled fails at once.
bool ParseLine(std::string_view text, int line, std::vector<Rule>* rules, Problem* problem) {
  const std::string notARule = "ルールとして読めません";
  auto [colon, colonLen] = FindAny(text, {":", "\uFF1A"});
  const std::string head = Fold(text.substr(0, colon));
  std::string_view body = colon == std::string_view::npos ? std::string_view() : Trim(text.substr(colon + colonLen));

  for (const Keyword& k : kKeywords) {
    if (!StartsWith(head, k.spelling)) continue;
    std::string_view rest = std::string_view(head).substr(k.spelling.size());
    Rule rule;
    rule.kind = k.kind;
    rule.line = line;
    // Without a number to take, the keyword must be the whole head.
    if (!k.numbered && !rest.empty()) continue;  // another keyword may fit better
    if (k.kind == Kind::Area) {
      auto range = Range(rest);
      // A column or row keyword needs its range: "列5-6" gives the span 4 to 5, while a bare "列"
      // goes on down the table.
      if (!range) continue;
      rule.area.push_back({k.what, range->first, range->second});
    } else if (k.numbered && !rest.empty()) {
      auto rows = Number(rest);
      // "前回" with some other ending reaches 前 here with a rest that is no number, and so is not
      // taken for a front rule. A head with no number at all never gets here and keeps the default
      // in Rule.
      if (!rows) continue;
      if (*rows < 1) return Fail(problem, line, k.kind == Kind::Apart ? "離す席の数は1以上で書いてください" : "行の数は1以上で書いてください");
      (k.kind == Kind::Apart ? rule.reach : rule.rows) = *rows;
    }
    // 隣 and 近く share one kind; this flag alone tells them apart later.
    if (k.kind == Kind::Together) rule.side = k.spelling == "隣" || k.spelling == "beside";
    if (k.kind == Kind::Mixed) {
      if (colon == std::string_view::npos) return Fail(problem, line, notARule + "（「:」がありません）");
      auto pattern = PatternOf(body);
      if (!pattern) return Fail(problem, line, "男女の並べ方は「市松」「列」「横」のどれかです");
      rule.pattern = *pattern;
      rules->push_back(std::move(rule));
      return true;
    }
    if (!k.named) {
      if (!body.empty()) return Fail(problem, line, "このルールには名前を書きません");
      rules->push_back(std::move(rule));
      return true;
    }
    if (colon == std::string_view::npos) return Fail(problem, line, notARule + "（「:」がありません）");
    for (std::string_view part : SplitAny(body, {",", "\uFF0C", "\u3001"})) {
      part = Trim(part);
      if (part.empty()) continue;
      std::string name(part);
      if (k.kind == Kind::Fixed) {
        auto [eq, eqLen] = FindAny(part, {"=", "\uFF1D"});
        if (eq == std::string_view::npos) return Fail(problem, line, "固定の席は「名前 = 3 x 2」と書いてください");
        name = std::string(Trim(part.substr(0, eq)));
        auto desk = Desk(part.substr(eq + eqLen));
        if (name.empty() || !desk) return Fail(problem, line, "固定の席は「名前 = 3 x 2」と書いてください");
        // desks and names grow together, so desks[i] belongs to names[i]. That is why a repeated
        // name is dropped for the other kinds only.
        rule.desks.push_back(*desk);
      } else if (std::find(rule.names.begin(), rule.names.end(), name) != rule.names.end()) {
        continue;
      }
      rule.names.push_back(std::move(name));
    }
    if (rule.names.empty()) return Fail(problem, line, "名前がありません");
    if (k.kind == Kind::Apart && rule.names.size() < 2) return Fail(problem, line, "離すには2人以上の名前を書いてください");
    // Repeats are already gone, so the same name written twice counts as one and is refused here.
    if (k.kind == Kind::Together && rule.names.size() != 2) {
      return Fail(problem, line, std::string(rule.side ? "隣" : "近く") + "には2人の名前を書いてください");
    }
    rules->push_back(std::move(rule));
    return true;
  }
  if (colon == std::string_view::npos) {
    // Only chooses a more helpful message. "前3 A" folds to "前3a", which fits no keyword above, but
    // its start shows that a colon was left out.
    for (const Keyword& k : kKeywords) {
      if (k.named && StartsWith(head, k.spelling)) return Fail(problem, line, notARule + "（「:」がありません）");
    }
  }
  return Fail(problem, line, notARule);
}

}  // namespace

// Works in two passes: the first stores the sets and puts the other lines aside, the second turns
// those into rules in file order. A bad set is therefore reported before a bad rule, even one
// higher up. On failure, rules may already hold the lines read so far.
bool Parse(std::string_view text, std::vector<Rule>* rules, Problem* problem) {
  rules->clear();
  if (StartsWith(text, kBom)) text.remove_prefix(kBom.size());
  // Sets of desks may be named before or after the lines that use them.
  std::map<std::string, Rule> sets;
  // The views point into the caller's text, which outlives this call. The number is kept with each
  // line for the messages.
  std::vector<std::pair<int, std::string_view>> lines;
  int line = 0;
  for (std::string_view raw : SplitAny(text, {"\r\n", "\n", "\r"})) {
    // Counted before blank and comment lines are skipped, so the numbers match what the teacher
    // sees in an editor.
    ++line;
    raw = raw.substr(0, FindAny(raw, {"#", "\uFF03"}).first);
    raw = Trim(raw);
    if (raw.empty()) continue;
    // The missing colon is what sets "席 窓側 = 列6" apart from a fixed seat such as "固定: A = 3 x 2",
    // which also has an equals sign.
    const bool set = FindAny(raw, {":", "\uFF1A"}).first == std::string_view::npos &&
                     FindAny(raw, {"=", "\uFF1D"}).first != std::string_view::npos &&
                     (StartsWith(raw, "席") || StartsWith(Fold(raw), "desks"));
    if (set) {
      if (!ParseSet(raw, line, &sets, problem)) return false;
    } else {
      lines.emplace_back(line, raw);
    }
  }
  for (const auto& [at, raw] : lines) {
    auto [colon, colonLen] = FindAny(raw, {":", "\uFF1A"});
    // Sets are looked up before the keywords, so a set named like a keyword takes over the lines
    // that begin with it.
    auto named = colon == std::string_view::npos ? sets.end() : sets.find(NameKey(Trim(raw.substr(0, colon))));
    if (named != sets.end()) {
      // "窓側: A, B" reads as the set's own desks with these names.
      Rule rule = named->second;
      // The copy carries the line where the set was defined; problems with these names should
      // point to the line that uses it. Being a copy, it also leaves the set free of names for the
      // next use.
      rule.line = at;
      for (std::string_view part : SplitAny(Trim(raw.substr(colon + colonLen)), {",", "\uFF0C", "\u3001"})) {
        std::string name(Trim(part));
        if (!name.empty() && std::find(rule.names.begin(), rule.names.end(), name) == rule.names.end()) {
          rule.names.push_back(std::move(name));
        }
      }
      if (rule.names.empty()) return Fail(problem, at, "名前がありません");
      rules->push_back(std::move(rule));
      continue;
    }
    if (!ParseLine(raw, at, rules, problem)) return false;
  }
  return true;
}

// Takes the highest-numbered chart that seems to be of this class. When the folder can't be listed
// or no chart fits, it returns false and leaves chart and path as they were.
bool FindPreviousChart(const std::string& folder, const std::vector<std::string>& roster, Chart* chart,
                       std::string* path) {
  std::vector<std::string> entries;
  std::string error;
  if (!platform::ListDir(folder, &entries, &error)) return false;
  std::vector<std::pair<int64_t, std::string>> numbered;
  for (const std::string& name : entries) {
    if (auto n = outputf::ChartNumber(name)) numbered.emplace_back(*n, name);
  }
  // Reverse iterators sort in descending order, by number first and then by file name.
  std::sort(numbered.rbegin(), numbered.rend());
  const std::set<std::string> names(roster.begin(), roster.end());
  for (const auto& [number, name] : numbered) {
    std::string bytes;
    const std::string file = folder + "/" + name;
    // A file that can't be read is passed over, and the next lower number gets its turn.
    if (!platform::ReadWholeFile(file, &bytes, &error)) continue;
    Chart candidate = outputf::ReadChart(bytes);
    std::set<std::string> found;
    for (const auto& row : candidate) {
      for (const auto& cell : row) {
        // A set, so a name that stands in several cells counts once. Names must match the roster
        // exactly.
        if (!cell.empty() && names.count(cell)) found.insert(cell);
      }
    }
    // At least half of the roster must be found, which leaves room for students who came or left:
    // 15 of 30 will do, and 31 need 16. The first test keeps an empty roster from accepting any
    // chart.
    if (!found.empty() && found.size() * 2 >= names.size()) {
      *chart = std::move(candidate);
      *path = file;
      return true;
    }
  }
  return false;
}

}  // namespace rules
