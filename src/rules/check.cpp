// From rule lines to conditions on one arrangement, with every problem that shows without drawing.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "rules/rules.h"

namespace rules {

namespace {

std::string DeskText(seats::Seat s) {
  char text[32];
  std::snprintf(text, sizeof text, "%d x %d", s.second + 1, s.first + 1);
  return text;
}

// Whether every must-seat student can have a desk of its own among those it may take
// (augmenting paths; a class is small).
class Matching {
 public:
  Matching(const std::vector<std::vector<int>>& allowed, int desks) : allowed_(allowed), owner_(desks, -1) {}
  bool Fits(const std::vector<int>& students) {
    std::fill(owner_.begin(), owner_.end(), -1);
    for (int s : students) {
      seen_.assign(owner_.size(), false);
      if (!Augment(s)) return false;
    }
    return true;
  }

 private:
  bool Augment(int s) {
    for (int d : allowed_[s]) {
      if (seen_[d]) continue;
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

}  // namespace

bool Neighbours(seats::Seat a, seats::Seat b) {
  const int dr = std::abs(a.first - b.first), dc = std::abs(a.second - b.second);
  return std::max(dr, dc) == 1;
}

bool Check(const std::vector<Rule>& rules, const std::vector<std::string>& roster, const seats::Grid& grid,
           const Chart* previous, Model* model, Problem* problem) {
  auto fail = [&](int line, std::string text) {
    *problem = {line, std::move(text)};
    return false;
  };
  const int n = static_cast<int>(roster.size());
  const int rowCount = static_cast<int>(grid.size());
  std::map<std::string, std::vector<int>> byName;
  for (int i = 0; i < n; ++i) byName[roster[i]].push_back(i);

  Model m;
  m.students = n;
  std::map<seats::Seat, int> deskAt;
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < static_cast<int>(grid[r].size()); ++c) {
      if (grid[r][c] != seats::pl) continue;
      deskAt[{r, c}] = static_cast<int>(m.desks.size());
      m.desks.emplace_back(r, c);
    }
  }
  const int deskCount = static_cast<int>(m.desks.size());
  m.mustSeat.assign(n, false);
  m.allowed.assign(n, {});
  m.avoid.assign(n, {});

  // Rows a must-seat student may sit in, [rowLo, rowHi), and the desk it is fixed to.
  std::vector<int> rowLo(n, 0), rowHi(n, rowCount), fixedTo(n, -1);
  std::vector<int> fixedOwner(deskCount, -1);
  std::vector<int> seated;  // the must-seat students, in the order their first rule names them
  std::set<std::pair<int, int>> apart;
  int newSeatLine = 0, newNeighboursLine = 0;

  auto refresh = [&](int s) {
    std::vector<int>& a = m.allowed[s];
    a.clear();
    for (int d = 0; d < deskCount; ++d) {
      const int r = m.desks[d].first;
      if (r < rowLo[s] || r >= rowHi[s]) continue;
      if (fixedTo[s] >= 0 ? d != fixedTo[s] : fixedOwner[d] >= 0) continue;
      if (std::find(m.avoid[s].begin(), m.avoid[s].end(), d) != m.avoid[s].end()) continue;
      a.push_back(d);
    }
  };
  auto refreshAll = [&] {
    for (int s : seated) refresh(s);
  };
  // After each rule that places students: every one of them can still be given a desk of its own.
  auto stillFits = [&](const Rule& rule) {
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
      if (students > desks) {
        return fail(rule.line, std::string(front ? "前" : "後ろ") + "から" + std::to_string(rule.rows) + "行の席は" +
                                   std::to_string(desks) + "席しかありません（" + std::to_string(students) + "人）");
      }
    }
    return fail(rule.line, "ほかのルールと合わせると席が足りません");
  };

  for (const Rule& rule : rules) {
    std::vector<int> who;
    for (const std::string& name : rule.names) {
      auto it = byName.find(name);
      if (it == byName.end()) return fail(rule.line, "「" + name + "」は名簿にいません");
      if (it->second.size() > 1) return fail(rule.line, "「" + name + "」は名簿に2人以上いて、どちらか決められません");
      who.push_back(it->second.front());
    }
    switch (rule.kind) {
      case Kind::Front:
      case Kind::Back:
        for (int s : who) {
          if (rule.kind == Kind::Front) {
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
          if (at.first >= rowCount || at.second >= static_cast<int>(grid[at.first].size())) {
            return fail(rule.line, desk + " の席は教室にありません");
          }
          auto d = deskAt.find(at);
          if (d == deskAt.end()) return fail(rule.line, desk + " は席のない場所です");
          if (fixedTo[s] >= 0 && fixedTo[s] != d->second) {
            return fail(rule.line, "「" + roster[s] + "」はもう " + DeskText(m.desks[fixedTo[s]]) + " に固定されています");
          }
          if (fixedOwner[d->second] >= 0 && fixedOwner[d->second] != s) {
            return fail(rule.line, desk + " にはもう「" + roster[fixedOwner[d->second]] + "」が固定されています");
          }
          fixedTo[s] = d->second;
          fixedOwner[d->second] = s;
          if (!m.mustSeat[s]) seated.push_back(s);
          m.mustSeat[s] = true;
        }
        refreshAll();
        if (!stillFits(rule)) return false;
        break;
      case Kind::Apart:
        for (size_t a = 0; a < who.size(); ++a) {
          for (size_t b = a + 1; b < who.size(); ++b) apart.insert(std::minmax(who[a], who[b]));
        }
        break;
      case Kind::NewSeat:
        if (newSeatLine == 0) newSeatLine = rule.line;
        break;
      case Kind::NewNeighbours:
        if (newNeighboursLine == 0) newNeighboursLine = rule.line;
        break;
    }
  }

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
    if (newSeatLine > 0) {
      for (const auto& [at, students] : sat) {
        auto d = deskAt.find(at);
        if (d == deskAt.end()) continue;
        for (int s : *students) m.avoid[s].push_back(d->second);
      }
    }
    if (newNeighboursLine > 0) {
      for (size_t a = 0; a < sat.size(); ++a) {
        for (size_t b = a + 1; b < sat.size(); ++b) {
          if (!Neighbours(sat[a].first, sat[b].first)) continue;
          for (int s : *sat[a].second) {
            for (int t : *sat[b].second) {
              if (s != t) apart.insert(std::minmax(s, t));
            }
          }
        }
      }
    }
    if (newSeatLine > 0) {
      // A must-seat student's old desk is simply one it may not take.
      refreshAll();
      Rule at;
      at.kind = Kind::NewSeat;
      at.line = newSeatLine;
      if (!stillFits(at)) return false;
    }
  }

  for (int s = 0; s < n; ++s) {
    if (m.mustSeat[s]) m.avoid[s].clear();  // already left out of its allowed desks
  }
  m.apart.assign(apart.begin(), apart.end());
  *model = std::move(m);
  return true;
}

}  // namespace rules
