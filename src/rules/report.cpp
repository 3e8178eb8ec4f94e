// The rules held against a seating the teacher changed by hand. Such a change is never refused:
// what it breaks is only told to the teacher, away from the projector.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "loadnames/loadnames.h"
#include "outputf/outputf.h"
#include "platform/files/files.h"
#include "rules/rules.h"

namespace rules {

namespace {

using Places = std::map<std::string, std::vector<seats::Seat>>;

// Maps each name key to its seats as (row, column) from 0. The value is a list because a name may
// stand at more than one desk; a name without a desk has no entry.
Places placesOf(const Chart& chart) {
  Places at;
  for (int r = 0; r < static_cast<int>(chart.size()); ++r) {
    for (int c = 0; c < static_cast<int>(chart[r].size()); ++c) {
      const std::string& name = chart[r][c];
      // Keyed as the rules file's names are matched, whatever their blanks and width.
      if (!name.empty() && name != seats::kNil) at[NameKey(name)].emplace_back(r, c);
    }
  }
  return at;
}

std::string quoted(const std::string& name) { return "「" + name + "」"; }

// Column first, then row, both counted from 1: the seat (2, 0) reads "1 x 3".
std::string deskText(seats::Seat s) { return std::to_string(s.second + 1) + " x " + std::to_string(s.first + 1); }

// Distance is the larger of the row and column differences, so a diagonal step counts as one: (0,
// 0) and (1, 2) are 2 apart, outside reach 1 but within reach 2. An empty list gives false, so a
// student without a desk is close to nobody.
bool anyWithin(const std::vector<seats::Seat>& a, const std::vector<seats::Seat>& b, int reach) {
  for (const seats::Seat& x : a) {
    for (const seats::Seat& y : b) {
      if (std::max(std::abs(x.first - y.first), std::abs(x.second - y.second)) <= reach) return true;
    }
  }
  return false;
}

bool anyNeighbours(const std::vector<seats::Seat>& a, const std::vector<seats::Seat>& b) { return anyWithin(a, b, 1); }

bool inArea(const std::vector<Span>& area, seats::Seat s) {
  for (const Span& span : area) {
    // Both ends of a column or row span are included. For a single desk, lo and hi are no range
    // but its row and its column.
    const bool hit = span.what == Span::Columns ? s.second >= span.lo && s.second <= span.hi
                     : span.what == Span::Rows  ? s.first >= span.lo && s.first <= span.hi
                                                : s.first == span.lo && s.second == span.hi;
    if (hit) return true;
  }
  return false;
}

// The first reason this rule is not kept, "" when it is.
std::string whyBroken(const Rule& rule, const Chart& seating, const Places& now, const Chart* previous) {
  // Static, so that the lambda below can return a reference for a name that has no seat. The
  // written return type keeps it from copying the list on each lookup.
  static const std::vector<seats::Seat> nowhere;
  auto where = [&now](const std::string& name) -> const std::vector<seats::Seat>& {
    auto it = now.find(NameKey(name));
    return it == now.end() ? nowhere : it->second;
  };
  const int rowCount = static_cast<int>(seating.size());
  switch (rule.kind) {
    case Kind::Front:
    case Kind::Back: {
      const bool front = rule.kind == Kind::Front;
      for (const std::string& name : rule.names) {
        bool kept = false;
        // With 5 rows and rule.rows 2, the front is rows 0 and 1 and the back rows 3 and 4. One
        // fitting seat is enough; a student without a seat leaves kept false and is reported.
        for (const seats::Seat& s : where(name)) kept |= front ? s.first < rule.rows : s.first >= rowCount - rule.rows;
        if (!kept) {
          return quoted(name) + "が" + (front ? "前" : "後ろ") + "から" + std::to_string(rule.rows) + "行の席にいません";
        }
      }
      return "";
    }
    case Kind::Fixed:
      // Names and desks are paired by index, and the shorter list ends the loop.
      for (size_t k = 0; k < rule.names.size() && k < rule.desks.size(); ++k) {
        bool kept = false;
        for (const seats::Seat& s : where(rule.names[k])) kept |= s == rule.desks[k];
        if (!kept) return quoted(rule.names[k]) + "が " + deskText(rule.desks[k]) + " の席にいません";
      }
      return "";
    case Kind::Apart:
      for (size_t a = 0; a < rule.names.size(); ++a) {
        for (size_t b = a + 1; b < rule.names.size(); ++b) {
          // Absent students pass here, unlike under the rules that demand a place.
          if (anyWithin(where(rule.names[a]), where(rule.names[b]), rule.reach)) {
            return quoted(rule.names[a]) + "と" + quoted(rule.names[b]) + (rule.reach == 1 ? "が隣り合っています" : "が離れていません");
          }
        }
      }
      return "";
    case Kind::NewSeat:
    case Kind::NewNeighbours: {
      // Without an earlier chart there is nothing to repeat, so both rules count as kept.
      if (previous == nullptr) return "";
      const Places before = placesOf(*previous);
      if (rule.kind == Kind::NewSeat) {
        // The names come from the map's keys, so the message shows the NameKey form rather than
        // the chart's spelling. Someone seated only in the old chart finds no seat now and breaks
        // nothing.
        for (const auto& [name, desks] : before) {
          for (const seats::Seat& s : where(name)) {
            for (const seats::Seat& p : desks) {
              if (s == p) return quoted(name) + "が前回と同じ " + deskText(s) + " の席です";
            }
          }
        }
        return "";
      }
      for (auto a = before.begin(); a != before.end(); ++a) {
        // Starting after a takes each pair once and keeps a student from being compared with
        // himself.
        for (auto b = std::next(a); b != before.end(); ++b) {
          // Only a pair adjacent in both charts breaks the rule, diagonals included; the desks
          // themselves may differ.
          if (anyNeighbours(a->second, b->second) && anyNeighbours(where(a->first), where(b->first))) {
            return quoted(a->first) + "と" + quoted(b->first) + "が前回に続いて隣です";
          }
        }
      }
      return "";
    }
    case Kind::Area:
      for (const std::string& name : rule.names) {
        bool kept = false;
        for (const seats::Seat& s : where(name)) kept |= inArea(rule.area, s);
        if (!kept) return quoted(name) + "が決められた席にいません";
      }
      return "";
    case Kind::Together:
      for (size_t a = 0; a < rule.names.size(); ++a) {
        for (size_t b = a + 1; b < rule.names.size(); ++b) {
          bool kept = false;
          for (const seats::Seat& x : where(rule.names[a])) {
            for (const seats::Seat& y : where(rule.names[b])) {
              // Side by side means the same row and adjoining columns: (2, 3) and (2, 4) pass, (2,
              // 3) and (3, 3) do not.
              kept |= rule.side ? x.first == y.first && std::abs(x.second - y.second) == 1 : Neighbours(x, y);
            }
          }
          if (!kept) return quoted(rule.names[a]) + "と" + quoted(rule.names[b]) + "が" + (rule.side ? "隣" : "近く") + "にいません";
        }
      }
      return "";
    case Kind::Mixed:
      // The sexes are not part of the chart; the pattern is checked when it is drawn.
      return "";
  }
  return "";
}

}  // namespace

// The seat map is built once and shared by all the rules. Each broken rule adds one line, in the
// order of the rules, even when several students break it.
std::vector<std::string> Broken(const std::vector<Rule>& rules, const Chart& seating, const Chart* previous) {
  const Places now = placesOf(seating);
  std::vector<std::string> broken;
  for (const Rule& rule : rules) {
    const std::string why = whyBroken(rule, seating, now, previous);
    if (!why.empty()) broken.push_back(std::to_string(rule.line) + "行目: " + why);
  }
  return broken;
}

// Parsing goes into locals and *out is filled only after it succeeds, so each false return leaves
// the cleared value. Error texts are dropped, which keeps this silent.
bool ReadInForce(const std::string& rosterFile, const std::vector<std::string>& roster, InForce* out) {
  *out = InForce{};
  const std::string path = RulesPathFor(rosterFile);
  if (path.empty() || !WithRules({rosterFile}).front()) return false;
  std::string text, error;
  if (!platform::ReadWholeFile(path, &text, &error)) return false;
  // Must come before Parse, which expects UTF-8.
  text = loadnames::DecodeText(std::move(text));
  std::vector<Rule> parsed;
  Problem problem;
  if (!Parse(text, &parsed, &problem) || parsed.empty()) return false;
  out->path = path;
  out->rules = std::move(parsed);
  for (const Rule& r : out->rules) {
    if (r.kind == Kind::NewSeat || r.kind == Kind::NewNeighbours) {
      // The search is made only if a rule compares with the earlier chart, and once serves them
      // all. The last argument receives the chart's path, which is not needed here, so error is
      // reused for it. Finding no chart only leaves hasPrevious false; the rules still hold.
      out->hasPrevious = FindPreviousChart(outputf::kFolder, roster, &out->previous, &error);
      break;
    }
  }
  return true;
}

}  // namespace rules
