// The rules file beside a roster, from reading it to the draw order.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "loadnames/loadnames.h"
#include "platform/base/fatal.h"
#include "platform/base/random.h"
#include "platform/files/files.h"
#include "rules/parts.h"

namespace rules {

namespace {

// The line as the teacher wrote it, for the full message.
std::string LineText(std::string_view text, int line) {
  // Each pass drops one line from the front, so a line number past the end of the text gives an
  // empty string.
  for (int k = 1; k < line; ++k) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) return "";
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return std::string(text.substr(0, text.find_first_of("\r\n")));
}

}  // namespace

// The constructor ends with `none`, `refused` or a `drawing`, and Step tests them in that order. A
// `culprit` joins later, once the drawing has proved that no seating exists.
struct Applying::State {
  std::string path, text, error;
  Model model;
  Problem problem;
  bool none = false;     // no rules file, or one without rules
  bool refused = false;  // the problem stands
  std::unique_ptr<Drawing> drawing;
  // Kept to name the lines to blame once no seating is found to keep them all.
  std::vector<Rule> rules;
  // Own copies, because Step may build the Culprit from them long after the constructor has
  // returned.
  std::vector<std::string> member;
  seats::Grid grid;
  Chart previous;
  bool hasPrevious = false;
  std::unique_ptr<Culprit> culprit;
};

// All reading and checking happens here, but a failure is only recorded: the banner and the log
// line come from the first Step.
Applying::Applying(const std::string& rosterFile, const std::vector<std::string>& member, const seats::Grid& grid)
    : state_(new State) {
  State& s = *state_;
  s.path = RulesPathFor(rosterFile);
  if (s.path.empty() || !WithRules({rosterFile}).front()) {
    s.none = true;
    return;
  }
  auto refuse = [&](const Problem& p) {
    s.problem = p;
    s.refused = true;
  };
  if (!platform::ReadWholeFile(s.path, &s.text, &s.error)) {
    refuse({0, "ルールのファイルを読めません"});
    return;
  }
  // Saved by Notepad or a spreadsheet, the file may well be Shift_JIS, like a roster.
  s.text = loadnames::DecodeText(std::move(s.text));

  std::vector<Rule>& rules = s.rules;
  if (!Parse(s.text, &rules, &s.problem)) {
    refuse(s.problem);
    return;
  }
  if (rules.empty()) {
    s.none = true;
    return;
  }
  Chart& previous = s.previous;
  std::string previousPath;
  bool& hasPrevious = s.hasPrevious;
  const bool wantsPrevious = std::any_of(rules.begin(), rules.end(), [](const Rule& r) {
    return r.kind == Kind::NewSeat || r.kind == Kind::NewNeighbours;
  });
  // The earlier chart is looked for only when a rule depends on it. Not finding one is no refusal:
  // Check then gets a null pointer.
  if (wantsPrevious) {
    hasPrevious = FindPreviousChart(outputf::kFolder, member, &previous, &previousPath);
    platform::LogError(s.path + ": " +
                       (hasPrevious ? "前回の座席表は " + previousPath
                                    : std::string("名簿の半分以上が載った前回の座席表がないので、前回についてのルールは使いません")));
  }
  if (!Check(rules, member, grid, hasPrevious ? &previous : nullptr, &s.model, &s.problem, loadnames::Sexes)) {
    refuse(s.problem);
    return;
  }
  for (const std::string& note : s.model.notes) platform::LogError(s.path + " " + note);
  s.member = member;
  s.grid = grid;
  s.drawing = std::make_unique<Drawing>(s.model, platform::ShuffleSource());
}

Applying::~Applying() { delete state_; }

Applying::Outcome Applying::Step(double seconds, std::vector<std::string>* member, std::vector<seats::Seat>* gap,
                                 std::string* banner) {
  State& s = *state_;
  auto refuse = [&] {
    const Problem& p = s.problem;
    std::string where, full = s.path;
    for (int line : {p.line, p.other}) {
      if (line <= 0) continue;
      where += (where.empty() ? "" : "と") + std::to_string(line) + "行目";
      full += (line == p.line ? " " : "と") + std::to_string(line) + "行目「" + LineText(s.text, line) + "」";
    }
    *banner = where.empty() ? "ルール: " + p.text : "ルール " + where + ": " + p.text;
    platform::LogError(full + ": " + p.text + (s.error.empty() ? "" : " (" + s.error + ")"));
    return Refused;
  };
  // Without rules the member list, the gaps and the banner stay untouched.
  if (s.none) return Done;
  if (s.refused) return refuse();
  // Once the search for the culprit has begun, the drawing is not stepped again; each call's
  // `seconds` go to the culprit instead.
  if (s.culprit) {
    if (!s.culprit->Step(seconds)) return Working;
    const std::vector<int>& lines = s.culprit->Lines();
    s.problem = {lines.empty() ? 0 : lines[0], "すべてのルールを守る並べ方はありません", lines.size() > 1 ? lines[1] : 0};
    return refuse();
  }
  const How how = s.drawing->Step(seconds);
  switch (how) {
    case How::Working: return Working;
    // Still Working, though the answer is already no: the caller must keep stepping until the
    // lines to blame are known.
    case How::None:
      // Proven impossible: which line, or which two, no seating keeps even on their own.
      s.culprit = std::make_unique<Culprit>(s.rules, s.member, s.grid, s.hasPrevious ? &s.previous : nullptr,
                                            platform::ShuffleSource()());
      return Working;
    // Nothing was proved here, so no line is blamed and no Culprit is started.
    case How::Unknown:
      s.problem = {0, "ルールが厳しく、時間内に並べ方が見つかりませんでした（守れないとは限りません）"};
      return refuse();
    // Chain and Rejection both leave a result and go on below the switch; the other cases return.
    case How::Chain:
      platform::LogError(s.path + ": 条件が厳しいので、マルコフ連鎖で並べました（どの並べ方もほぼ同じ確率です）");
      break;
    case How::Rejection: break;
  }
  if (s.model.mixed && s.drawing->Off() > 0) {
    // More than the head counts ask for when desk sets, fixed desks or pairs force more.
    const bool counts = s.drawing->Off() == s.model.offPattern;
    platform::LogError(s.path + (counts ? ": 男女の数が席の色の数と合わないので、" : ": ほかのルールと合わせると、") +
                       std::to_string(s.drawing->Off()) + "人は男女の並びから外れた席に座ります");
  }
  // The only place where Step hands out `member` and `gap`, so a refusal leaves the caller's order
  // as it was.
  Present(s.model, s.drawing->Result(), platform::ShuffleSource(), member, gap);
  return Done;
}

// Blocks until the outcome is known, in steps of one second. True also when there are no rules to
// apply; on false the banner holds the reason.
bool Apply(const std::string& rosterFile, std::vector<std::string>* member, const seats::Grid& grid,
           std::vector<seats::Seat>* gap, std::string* banner) {
  Applying applying(rosterFile, *member, grid);
  Applying::Outcome outcome;
  while ((outcome = applying.Step(1.0, member, gap, banner)) == Applying::Working) {
  }
  return outcome == Applying::Done;
}

}  // namespace rules
