// From rule lines to conditions on one arrangement, with every problem that shows without drawing.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <set>

#include "rules/rules.h"

namespace rules {

namespace {

// Seats are (row, column) from 0, and the text gives column first, both from 1: the seat {0, 2}
// reads "3 x 1".
std::string DeskText(seats::Seat s) {
  char text[32];
  std::snprintf(text, sizeof text, "%d x %d", s.second + 1, s.first + 1);
  return text;
}

// Whether every must-seat student can have a desk of its own among those it may take
// (augmenting paths; a class is small).
class Matching {
 public:
  // Only a reference to the lists is kept, so they must outlive this object; an owner of -1 marks
  // a desk nobody holds yet.
  Matching(const std::vector<std::vector<int>>& allowed, int desks) : allowed_(allowed), owner_(desks, -1) {}
  // Students are added one at a time, and those already placed may change desks but never lose
  // one. If no chain of moves frees a desk for the next student, no other order would either, so
  // the first failure settles the answer.
  bool Fits(const std::vector<int>& students) {
    std::fill(owner_.begin(), owner_.end(), -1);
    for (int s : students) {
      seen_.assign(owner_.size(), false);
      if (!Augment(s)) return false;
    }
    return true;
  }

 private:
  // Takes a free desk, or one whose owner can move elsewhere. With A allowed {0, 1} and B allowed
  // {0}: A takes 0, then B asks for 0, A is sent on to 1, and B gets 0.
  bool Augment(int s) {
    for (int d : allowed_[s]) {
      if (seen_[d]) continue;
      // Marked before the recursion, so a chain of moves cannot come back to the same desk and
      // loop.
      seen_[d] = true;
      if (owner_[d] < 0 || Augment(owner_[d])) {
        owner_[d] = s;
        return true;
      }
    }
    return false;
  }
  const std::vector<std::vector<int>>& allowed_;
  std::vector<int> owner_;
  std::vector<bool> seen_;
};

// The most students that fit on the free desks with no two within `reach` steps of each other:
// row by row, remembering which desks of the last `reach` rows are taken.
class Spread {
 public:
  Spread(const seats::Grid& grid, int reach) : grid_(grid), reach_(reach) {
    for (const auto& row : grid) width_ = std::max(width_, static_cast<int>(row.size()));
  }
  // -1 when the room is too wide to count this way.
  int Most() {
    // Each row is tried with every subset of its free desks, up to 2^width of them, so the width
    // is capped; the caller skips its test on -1.
    if (width_ > 14) return -1;
    return Best(0, std::vector<uint32_t>(reach_, 0));
  }

 private:
  // The most students in rows r and below, given the taken desks of the reach_ rows above as bit
  // masks, oldest first. Nothing further up can matter, so (r, last) is a complete key for the
  // memo.
  int Best(int r, const std::vector<uint32_t>& last) {
    if (r == static_cast<int>(grid_.size())) return 0;
    auto key = std::make_pair(r, last);
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    uint32_t free = 0;
    for (int c = 0; c < static_cast<int>(grid_[r].size()); ++c) {
      if (grid_[r][c] == seats::pl) free |= 1u << c;
    }
    int best = 0;
    // Walks every subset of the free desks downwards: for 101 it gives 101, 100, 001, 000. The
    // empty row must be tried too, and the loop has to stop there, since (0 - 1) & free would
    // start again at the full set.
    for (uint32_t m = free;; m = (m - 1) & free) {
      if (Fits(m, last)) {
        // The window slides by one row and keeps its length of reach_, which must be at least 1
        // for there to be an oldest row to drop.
        std::vector<uint32_t> next(last.begin() + 1, last.end());
        next.push_back(m);
        best = std::max(best, std::popcount(m) + Best(r + 1, next));
      }
      if (m == 0) break;
    }
    memo_[key] = best;
    return best;
  }
  // Distance is the larger of the row and column steps, so diagonals count. Every mask in last is
  // within reach_ rows already, which leaves only the columns to test: with reach 1, a student at
  // bit 1 of the row above blocks bits 0, 1 and 2 here.
  bool Fits(uint32_t m, const std::vector<uint32_t>& last) const {
    for (int d = 1; d <= reach_; ++d) {
      if (m & (m << d)) return false;
    }
    for (uint32_t p : last) {
      for (int d = -reach_; d <= reach_; ++d) {
        if (m & (d >= 0 ? p << d : p >> -d)) return false;
      }
    }
    return true;
  }
  const seats::Grid& grid_;
  int reach_;
  int width_ = 0;
  std::map<std::pair<int, std::vector<uint32_t>>, int> memo_;
};

// The desks of a set, by their index among the free desks; false with the text of a span that
// lies outside the room.
bool AreaDesks(const std::vector<Span>& area, const seats::Grid& grid, const std::vector<seats::Seat>& desks,
               std::vector<bool>* in, std::string* outside) {
  const int rows = static_cast<int>(grid.size());
  int columns = 0;
  for (const auto& row : grid) columns = std::max(columns, static_cast<int>(row.size()));
  in->assign(desks.size(), false);
  for (const Span& span : area) {
    if (span.what == Span::Columns && span.hi >= columns) {
      *outside = "列" + std::to_string(span.hi + 1) + " は教室にありません（" + std::to_string(columns) + "列まで）";
      return false;
    }
    if (span.what == Span::Rows && span.hi >= rows) {
      *outside = "行" + std::to_string(span.hi + 1) + " は教室にありません（" + std::to_string(rows) + "行まで）";
      return false;
    }
    // Only a single-desk span has to hit something; a row or column inside the room but without
    // desks adds nothing and is no error.
    bool any = false;
    for (size_t d = 0; d < desks.size(); ++d) {
      const auto [r, c] = desks[d];
      // A single-desk span holds its row in lo and its column in hi, not a range.
      const bool hit = span.what == Span::Columns ? c >= span.lo && c <= span.hi
                       : span.what == Span::Rows  ? r >= span.lo && r <= span.hi
                                                  : r == span.lo && c == span.hi;
      // Spans add up: a desk is in the area when at least one of them covers it.
      if (hit) (*in)[d] = any = true;
    }
    if (span.what == Span::Desk && !any) {
      *outside = DeskText({span.lo, span.hi}) + " は席のない場所です";
      return false;
    }
  }
  return true;
}

}  // namespace

// The fewest students off the boys' and girls' pattern that the numbers alone force, under the
// best colouring. It looks at counts only, not at the other rules.
int LeastOff(const Model& m, int rows) {
  // Boys, girls and students of unknown sex; the desks of colour 0 under each colouring.
  int boys = 0, girls = 0, unknown = 0;
  for (int x : m.sex) (x == 1 ? boys : x == 2 ? girls : unknown) += 1;
  const int deskCount = static_cast<int>(m.desks.size());
  const int seated = std::min(m.students, deskCount);
  // Only the number of colour-0 desks matters, not which colouring gives it, so equal sums merge
  // and the set stays small where the colourings themselves double with each row.
  std::set<int> zeros = {0};
  if (m.pattern == Pattern::Side) {
    // Each row starts with either colour: every sum of one choice per row.
    for (int r = 0; r < rows; ++r) {
      int a = 0, b = 0;
      for (const auto& d : m.desks) {
        if (d.first == r) (Colour(m.pattern, d, 0) == 0 ? a : b) += 1;
      }
      // A separate set, so that each row is added exactly once. Two rows with desks in columns 0
      // to 2 each have 2 or 1 desks of colour 0, so the sums go {0}, {1, 2}, {2, 3, 4}.
      std::set<int> next;
      for (int z : zeros) next.insert({z + a, z + b});
      zeros = std::move(next);
    }
  } else {
    zeros.clear();
    for (uint64_t c = 0; c < 2; ++c) {
      int z = 0;
      for (const auto& d : m.desks) z += Colour(m.pattern, d, c) == 0;
      zeros.insert(z);
    }
  }
  int least = m.students;
  for (int z : zeros) {
    // Boys belong on colour 0 and girls on colour 1, and students of unknown sex fit on either.
    // With 6 desks, 5 boys, 1 girl and z = 4: on = 4 + 1 = 5, so one student is off; z = 3 gives
    // two and z = 2 gives three, so the least is 1.
    const int on = std::min(boys, z) + std::min(girls, deskCount - z);
    least = std::min(least, std::max(0, seated - on - unknown));
  }
  return least;
}

// The colour of a desk, 0 for boys and 1 for girls. Checker and Columns use only the lowest bit of
// colouring, which swaps the two colours for the whole room; Side uses bit r to swap them in row r
// alone.
int Colour(Pattern pattern, seats::Seat desk, uint64_t colouring) {
  const int r = desk.first, c = desk.second;
  switch (pattern) {
    case Pattern::Checker: return static_cast<int>((r + c + colouring) & 1);
    case Pattern::Columns: return static_cast<int>((c + colouring) & 1);
    // A 64-bit value may not be shifted by 64 or more, so rows from 64 on keep the unswapped
    // colours.
    case Pattern::Side: return static_cast<int>((c + (r < 64 ? colouring >> r : 0)) & 1);
  }
  return 0;
}

uint64_t Colourings(Pattern pattern, int rows) {
  // One bit per row, so 3 rows give 8 colourings; the cap keeps the shift within 64 bits.
  return pattern == Pattern::Side ? uint64_t{1} << std::min(rows, 62) : 2;
}

int OffPattern(const Model& m, const std::vector<int>& a, uint64_t colouring) {
  int off = 0;
  for (int s = 0; s < m.students; ++s) {
    // Students without a desk or of unknown sex cannot be off the pattern.
    if (a[s] < 0 || m.sex[s] == 0) continue;
    off += Colour(m.pattern, m.desks[a[s]], colouring) != m.sex[s] - 1;
  }
  return off;
}

// True for the eight desks around a desk, diagonals included; a desk is not its own neighbour, as
// the distance is then 0.
bool Neighbours(seats::Seat a, seats::Seat b) {
  const int dr = std::abs(a.first - b.first), dc = std::abs(a.second - b.second);
  return std::max(dr, dc) == 1;
}

bool Check(const std::vector<Rule>& rules, const std::vector<std::string>& roster, const seats::Grid& grid,
           const Chart* previous, Model* model, Problem* problem, const std::map<std::string, loadnames::Sex>& sexes) {
  // Returns false so that a check can record its problem and leave in one statement.
  auto fail = [&](int line, std::string text) {
    *problem = {line, std::move(text)};
    return false;
  };
  const int n = static_cast<int>(roster.size());
  const int rowCount = static_cast<int>(grid.size());
  std::map<std::string, std::vector<int>> byName;
  // Students whose names share a key stay together in one list, which is how a rule naming one of
  // them is later found to be ambiguous.
  for (int i = 0; i < n; ++i) byName[NameKey(roster[i])].push_back(i);

  // Built here and moved into *model only at the very end, so a failed check leaves the caller's
  // model as it was.
  Model m;
  m.students = n;
  std::map<seats::Seat, int> deskAt;
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < static_cast<int>(grid[r].size()); ++c) {
      if (grid[r][c] != seats::pl) continue;
      // Desks are numbered row by row, left to right; this number is the index used in allowed,
      // avoid, fixedTo and fixedOwner.
      deskAt[{r, c}] = static_cast<int>(m.desks.size());
      m.desks.emplace_back(r, c);
    }
  }
  const int deskCount = static_cast<int>(m.desks.size());
  // Where there are more students than desks, every student a rule names still gets one.
  const bool overfull = n > deskCount;
  m.mustSeat.assign(n, false);
  m.allowed.assign(n, {});
  m.avoid.assign(n, {});

  // Rows a must-seat student may sit in, [rowLo, rowHi), and the desk it is fixed to.
  std::vector<int> rowLo(n, 0), rowHi(n, rowCount), fixedTo(n, -1);
  std::vector<std::vector<bool>> area(n);  // per student: the desks its sets leave it, empty for all
  std::vector<int> fixedOwner(deskCount, -1);
  std::vector<int> seated;  // the must-seat students, in the order their first rule names them
  // Pairs are stored smaller index first, so that the same two students from several rules make
  // one entry.
  std::set<std::pair<int, int>> apart;
  std::vector<Pair> far;
  // The line of the first such rule, quoted in the notes; 0 means there is none.
  int newSeatLine = 0, newNeighboursLine = 0;

  // Rebuilds the list from all limits known so far, so rules may come in any order. A fixed
  // student is left its own desk only, and everyone else loses each desk that is fixed; a fixed
  // desk outside the student's rows or area leaves the list empty.
  auto refresh = [&](int s) {
    std::vector<int>& a = m.allowed[s];
    a.clear();
    for (int d = 0; d < deskCount; ++d) {
      const int r = m.desks[d].first;
      if (r < rowLo[s] || r >= rowHi[s]) continue;
      if (fixedTo[s] >= 0 ? d != fixedTo[s] : fixedOwner[d] >= 0) continue;
      if (!area[s].empty() && !area[s][d]) continue;
      a.push_back(d);
    }
  };
  // All of them, not just those the rule names: fixing one student takes the desk away from the
  // others' lists too. Students outside seated keep an empty list, which means no such limit, not
  // that no desk is left.
  auto refreshAll = [&] {
    for (int s : seated) refresh(s);
  };
  // After each rule that places students: every one of them can still be given a desk of its own.
  auto stillFits = [&](const Rule& rule) {
    // Tested first because it can name the student; the matching below would fail as well, but
    // could not say on whom.
    for (int s : seated) {
      if (m.allowed[s].empty()) return fail(rule.line, "「" + roster[s] + "」の座れる席がありません");
    }
    if (Matching(m.allowed, deskCount).Fits(seated)) return true;
    if (rule.kind == Kind::Front || rule.kind == Kind::Back) {
      // Everyone held within these rows, by this line or an earlier one.
      const bool front = rule.kind == Kind::Front;
      int desks = 0, students = 0;
      for (const auto& d : m.desks) desks += front ? d.first < rule.rows : d.first >= rowCount - rule.rows;
      for (int s : seated) students += front ? rowHi[s] <= rule.rows : rowLo[s] >= rowCount - rule.rows;
      // Too many students for the rows is the plainest reason to give. Otherwise the clash comes
      // from several rules together, and the general message below is used.
      if (students > desks) {
        return fail(rule.line, std::string(front ? "前" : "後ろ") + "から" + std::to_string(rule.rows) + "行の席は" +
                                   std::to_string(desks) + "席しかありません（" + std::to_string(students) + "人）");
      }
    }
    return fail(rule.line, "ほかのルールと合わせると席が足りません");
  };

  auto seat = [&](int s) {
    // The flag keeps each student in the list once; a second entry would make the matching look
    // for two desks for the same student.
    if (!m.mustSeat[s]) seated.push_back(s);
    m.mustSeat[s] = true;
  };
  std::set<Close> together;
  int mixedLine = 0;
  // Rules are applied in the order written and tested as they come, so the problem is reported on
  // the first line that cannot be met along with those before it.
  for (const Rule& rule : rules) {
    std::vector<int> who;
    for (const std::string& name : rule.names) {
      auto it = byName.find(NameKey(name));
      if (it == byName.end()) return fail(rule.line, "「" + name + "」は名簿にいません");
      if (it->second.size() > 1) return fail(rule.line, "「" + name + "」は名簿に2人以上いて、どちらか決められません");
      // The same student written twice, with and without a blank, counts once.
      if (std::find(who.begin(), who.end(), it->second.front()) != who.end() && rule.kind != Kind::Fixed) continue;
      // A Fixed rule keeps repeats, because who[k] must stay in step with rule.desks[k].
      who.push_back(it->second.front());
    }
    // Can only be known now, after two spellings of one student have been merged.
    if ((rule.kind == Kind::Apart || rule.kind == Kind::Together) && who.size() < 2) {
      return fail(rule.line, "同じ人が2回書かれています");
    }
    switch (rule.kind) {
      case Kind::Front:
      case Kind::Back:
        for (int s : who) {
          if (rule.kind == Kind::Front) {
            // Limits only tighten: Front 3 and then Front 2 leave rows 0 and 1. In a room of 5
            // rows, Back 2 sets rowLo to 3, and a count above the number of rows leaves it at 0.
            rowHi[s] = std::min(rowHi[s], rule.rows);
          } else {
            rowLo[s] = std::max(rowLo[s], rowCount - rule.rows);
          }
          if (!m.mustSeat[s]) seated.push_back(s);
          m.mustSeat[s] = true;
        }
        refreshAll();
        if (!stillFits(rule)) return false;
        break;
      case Kind::Fixed:
        for (size_t k = 0; k < who.size(); ++k) {
          const int s = who[k];
          const seats::Seat at = rule.desks[k];
          const std::string desk = DeskText(at);
          // Rows may differ in length, so the column is held against its own row.
          if (at.first >= rowCount || at.second >= static_cast<int>(grid[at.first].size())) {
            return fail(rule.line, desk + " の席は教室にありません");
          }
          auto d = deskAt.find(at);
          if (d == deskAt.end()) return fail(rule.line, desk + " は席のない場所です");
          // Fixing a student to the same desk again is accepted; only a different desk is a
          // conflict.
          if (fixedTo[s] >= 0 && fixedTo[s] != d->second) {
            return fail(rule.line, "「" + roster[s] + "」はもう " + DeskText(m.desks[fixedTo[s]]) + " に固定されています");
          }
          if (fixedOwner[d->second] >= 0 && fixedOwner[d->second] != s) {
            return fail(rule.line, desk + " にはもう「" + roster[fixedOwner[d->second]] + "」が固定されています");
          }
          // Both directions must be set before refreshAll, which reads fixedTo for this student
          // and fixedOwner for the rest.
          fixedTo[s] = d->second;
          fixedOwner[d->second] = s;
          if (!m.mustSeat[s]) seated.push_back(s);
          m.mustSeat[s] = true;
        }
        refreshAll();
        if (!stillFits(rule)) return false;
        break;
      case Kind::Apart: {
        for (size_t a = 0; a < who.size(); ++a) {
          for (size_t b = a + 1; b < who.size(); ++b) {
            // Every pair of the group is written out, so 8 students make 28 pairs.
            const auto [s, t] = std::minmax(who[a], who[b]);
            if (rule.reach == 1) {
              apart.insert({s, t});
            } else {
              far.push_back({s, t, rule.reach});
            }
          }
          if (overfull) seat(who[a]);
        }
        // Counted in an otherwise empty room, so this is an upper bound: passing it does not
        // promise that the group fits beside the other rules. A full 3 x 3 room with reach 1 holds
        // 4.
        const int most = Spread(grid, rule.reach).Most();
        if (most >= 0 && static_cast<int>(who.size()) > most) {
          return fail(rule.line, "この教室で" + std::string(rule.reach == 1 ? "" : std::to_string(rule.reach) + "席") +
                                     "離して座れるのは" + std::to_string(most) + "人までです（" +
                                     std::to_string(who.size()) + "人）");
        }
        // With enough desks everybody is seated anyway and the rule limits nobody's own desks, so
        // there is nothing new to match.
        if (overfull) {
          refreshAll();
          if (!stillFits(rule)) return false;
        }
        break;
      }
      case Kind::Together:
        // Ordered by index, so that naming the two the other way round gives the same entry.
        together.insert({std::min(who[0], who[1]), std::max(who[0], who[1]), rule.side});
        if (overfull) {
          seat(who[0]);
          seat(who[1]);
          refreshAll();
          if (!stillFits(rule)) return false;
        }
        break;
      case Kind::Area: {
        std::vector<bool> in;
        std::string outside;
        if (!AreaDesks(rule.area, grid, m.desks, &in, &outside)) return fail(rule.line, outside);
        for (int s : who) {
          // Empty stands for no limit, so it has to become all desks before the first area is cut
          // out of it. Several Area rules for one student intersect, unlike the spans within one
          // rule.
          if (area[s].empty()) area[s].assign(deskCount, true);
          for (int d = 0; d < deskCount; ++d) area[s][d] = area[s][d] && in[d];
          seat(s);
        }
        refreshAll();
        if (!stillFits(rule)) return false;
        break;
      }
      case Kind::Mixed:
        // Repeating the same pattern is harmless; two different patterns cannot both hold.
        if (mixedLine > 0 && rule.pattern != m.pattern) return fail(rule.line, "男女のルールが2つあって、並べ方が違います");
        if (sexes.empty()) return fail(rule.line, "男女のルールには名簿の「性別」の列が要ります");
        mixedLine = rule.line;
        m.mixed = true;
        m.pattern = rule.pattern;
        break;
      case Kind::NewSeat:
        if (newSeatLine == 0) newSeatLine = rule.line;
        break;
      case Kind::NewNeighbours:
        if (newNeighboursLine == 0) newNeighboursLine = rule.line;
        break;
    }
  }

  // Without a previous chart these two rules add no conditions. They are handled after the loop
  // because they depend on which students end up fixed, and a Fixed rule may come later in the
  // text.
  if (previous != nullptr && (newSeatLine > 0 || newNeighboursLine > 0)) {
    // Where each of this roster's students sat; a name held by two students stands for both.
    std::vector<std::pair<seats::Seat, const std::vector<int>*>> sat;
    for (int r = 0; r < static_cast<int>(previous->size()); ++r) {
      for (int c = 0; c < static_cast<int>((*previous)[r].size()); ++c) {
        const std::string& name = (*previous)[r][c];
        auto it = byName.find(name);
        if (!name.empty() && it != byName.end()) sat.push_back({{r, c}, &it->second});
      }
    }
    // A fixed student keeps its desk whatever the rules about last time say.
    std::set<int> keptSeat, keptApart;
    if (newSeatLine > 0) {
      for (const auto& [at, students] : sat) {
        auto d = deskAt.find(at);
        // The old desk may be gone from today's room, and then there is nothing to avoid.
        if (d == deskAt.end()) continue;
        for (int s : *students) {
          if (fixedTo[s] >= 0) {
            keptSeat.insert(s);
          } else {
            m.avoid[s].push_back(d->second);
          }
        }
      }
    }
    if (newNeighboursLine > 0) {
      for (size_t a = 0; a < sat.size(); ++a) {
        for (size_t b = a + 1; b < sat.size(); ++b) {
          if (!Neighbours(sat[a].first, sat[b].first)) continue;
          for (int s : *sat[a].second) {
            for (int t : *sat[b].second) {
              if (s == t) continue;
              // Two fixed students cannot be moved apart, so the pair would make every arrangement
              // fail; it is left out and noted. If only one is fixed the pair stays, since the
              // other can still move.
              if (fixedTo[s] >= 0 && fixedTo[t] >= 0) {
                keptApart.insert(std::min(s, t));
                continue;
              }
              // Joins the pairs of the Apart rules with reach 1 in the same set, so a pair named
              // by both is kept once.
              apart.insert(std::minmax(s, t));
            }
          }
        }
      }
    }
    for (int s : keptSeat) {
      m.notes.push_back(std::to_string(newSeatLine) + "行目: 「" + roster[s] + "」は席が固定なので、前回と同じ席のままです");
    }
    if (!keptApart.empty()) {
      m.notes.push_back(std::to_string(newNeighboursLine) + "行目: 席が固定された人どうしは、前回隣でもそのままです");
    }
  }

  // Every old desk is left to the draw to check, so the desks each student may take stay nested
  // (front rows inside more front rows), which is what lets the exact draw seat them at once.
  m.apart.assign(apart.begin(), apart.end());
  m.far = std::move(far);
  m.together.assign(together.begin(), together.end());
  // Without a Mixed rule sex stays empty, so it may be indexed only where mixed is set.
  if (m.mixed) {
    m.sex.assign(n, 0);
    for (int s = 0; s < n; ++s) {
      auto it = sexes.find(roster[s]);
      if (it != sexes.end()) m.sex[s] = it->second == loadnames::Sex::Male ? 1 : it->second == loadnames::Sex::Female ? 2 : 0;
    }
    // Must follow the filling of sex, which LeastOff counts. The unavoidable number becomes the
    // allowance, so uneven numbers of boys and girls do not by themselves make the rule
    // impossible.
    m.offPattern = LeastOff(m, rowCount);
  }
  *model = std::move(m);
  return true;
}

}  // namespace rules
