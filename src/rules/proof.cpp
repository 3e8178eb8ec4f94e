// A search that either finds an arrangement or shows that none exists; it keeps its place
// between calls, so it runs a slice at a time beside the frames.
//
// It places the students that rules name, the one with the fewest desks left first, and drops a
// branch as soon as some student has no desk left, or a group of students kept apart from one
// another cannot all fit on the desks left to them. That count splits the room into blocks of
// (reach + 1) x (reach + 1) desks: two desks of one block are never far enough apart, so a group
// fits on no more desks than there are blocks with a desk left (taking the fewest over the ways
// the blocks can be laid). Thirteen students kept apart on 6 x 7 desks meet twelve blocks at once.
// Where the blocks leave little room, neighbours kept apart are counted exactly, row by row.
//
// With 男女, each colouring is searched in turn, and a branch is dropped once the students off
// the pattern so far, and those that must be off among the rest (counted from the numbers of boys,
// girls and desks of each colour left), come to more than the model allows. The students no rule
// names are then seated by those numbers alone, so running out of choices proves that no seating
// keeps every rule with that few off the pattern.
#include <algorithm>
#include <bit>
#include <map>

#include "rules/parts.h"

namespace rules {

namespace {

// Colourings searched one by one at most; past that 男女 is left to the draw and only the other
// rules are searched, which still proves a file impossible when it runs out.
constexpr uint64_t kMostColourings = 4096;
// Rooms up to this many desks wide count groups kept side by side apart exactly, row by row.
constexpr int kWidestRow = 10;
// The exact count is made once the blocks leave a group no more than this many desks to spare.
constexpr int kRoomToSpare = 2;
// One step of the walk in this many goes to a random place instead of the best.
constexpr int kNoise = 40;
// A search that has not ended after this many steps starts over with fresh random choices, and
// each time it may go on half as long again: a few unlucky early choices then cost little, and
// since the allowance keeps growing, a search that runs out of choices still proves it.
constexpr long kFirstCutoff = 2000;

// Beside the search, a walk that mends a seating: it starts anywhere, and each step moves one
// student who breaks a rule to the place that breaks the fewest (now and then to any place, so
// it does not circle), the penalty of every student at every place kept up to date as it goes.
// It proves nothing, but on files tight everywhere at once, such as many overlapping groups kept
// apart on a full room, it finds a seating long before the search does.
// Without 男女 only: the search alone keeps to the fewest off the pattern.
class Walk {
 public:
  Walk(const Model& m, std::mt19937_64& source) : m_(m), source_(source) {
    const int n = m.students;
    deskCount_ = static_cast<int>(m.desks.size());
    places_ = std::max(deskCount_, n);
    pairs_.assign(n, {});
    partner_.assign(static_cast<size_t>(n) * n, false);
    auto link = [&](int kind, int k, int a, int b) {
      pairs_[a].push_back({kind, k, b});
      pairs_[b].push_back({kind, k, a});
      partner_[static_cast<size_t>(a) * n + b] = partner_[static_cast<size_t>(b) * n + a] = true;
    };
    for (size_t k = 0; k < m.apart.size(); ++k) link(0, static_cast<int>(k), m.apart[k].first, m.apart[k].second);
    for (size_t k = 0; k < m.far.size(); ++k) link(1, static_cast<int>(k), m.far[k].a, m.far[k].b);
    for (size_t k = 0; k < m.together.size(); ++k) link(2, static_cast<int>(k), m.together[k].a, m.together[k].b);
    allowedDesk_.assign(n, {});
    for (int s = 0; s < n; ++s) {
      if (!m.mustSeat[s]) continue;
      allowedDesk_[s].assign(deskCount_, false);
      for (int d : m.allowed[s]) allowedDesk_[s][d] = true;
    }
    occupant_.assign(places_, -1);
    for (int s = 0; s < n; ++s) occupant_[s] = s;
    std::shuffle(occupant_.begin(), occupant_.end(), source_);
    at_.assign(n, -1);
    for (int q = 0; q < places_; ++q) {
      if (occupant_[q] >= 0) at_[occupant_[q]] = q;
    }
    // pen_[s][q]: the rules s would break at place q, the others staying where they are.
    pen_.assign(static_cast<size_t>(n) * places_, 0);
    for (int s = 0; s < n; ++s) {
      for (int q = 0; q < places_; ++q) {
        int& p = Pen(s, q);
        p = Unary(s, q);
        for (const Link& l : pairs_[s]) p += Broken(l.kind, l.k, s, q);
      }
    }
    for (const auto& list : pairs_) {
      for (const Link& l : list) {
        const int r = l.kind == 0 ? 1 : l.kind == 1 ? m.far[l.k].reach : 0;
        if (r > 0 && near_.count(r) == 0) {
          auto& lists = near_[r];
          lists.assign(deskCount_, {});
          for (int d = 0; d < deskCount_; ++d) {
            for (int e = 0; e < deskCount_; ++e) {
              if (Steps(m.desks[d], m.desks[e]) <= r) lists[d].push_back(e);
            }
          }
        }
      }
    }
    mark_.assign(places_, 0);
    for (int s = 0; s < n; ++s) {
      cost_ += Unary(s, at_[s]);
      for (const Link& l : pairs_[s]) cost_ += s < l.other && Broken(l.kind, l.k, s, at_[s]);
    }
  }
  // Takes `steps` steps; true with a seating that keeps every rule.
  bool Run(long steps, Arrangement* a) {
    const int n = m_.students;
    for (long k = 0; k < steps && cost_ > 0; ++k) {
      int s = -1;
      for (int tries = 0; tries < 4 * n && s < 0; ++tries) {
        const int t = Uniform(source_, n);
        if (Pen(t, at_[t]) > 0) s = t;
      }
      if (s < 0) continue;
      const int p = at_[s];
      int q = -1, fewest = 0;
      if (Uniform(source_, kNoise) == 0) {
        q = Uniform(source_, places_);
        fewest = Change(p, q);
      } else {
        int ties = 0;
        for (int r = 0; r < places_; ++r) {
          if (r == p) continue;
          const int change = Change(p, r);
          if (q < 0 || change < fewest) {
            fewest = change;
            q = r;
            ties = 1;
          } else if (change == fewest && Uniform(source_, ++ties) == 0) {
            q = r;
          }
        }
      }
      if (q < 0 || q == p) continue;
      Move(p, q);
      cost_ += fewest;
    }
    if (cost_ > 0) return false;
    a->assign(n, -1);
    for (int s = 0; s < n; ++s) (*a)[s] = at_[s] < deskCount_ ? at_[s] : -1;
    return true;
  }

 private:
  struct Link {
    int kind, k, other;
  };
  int& Pen(int s, int q) { return pen_[static_cast<size_t>(s) * places_ + q]; }
  int Unary(int s, int q) const {
    if (q >= deskCount_) return m_.mustSeat[s] ? 1 : 0;
    int cost = m_.mustSeat[s] && !allowedDesk_[s][q];
    for (int x : m_.avoid[s]) cost += x == q;
    return cost;
  }
  // Whether pair rule k of this kind is broken with its two students at places x and y.
  bool Breaks(int kind, int k, int x, int y) const {
    if (x >= deskCount_ || y >= deskCount_) return kind == 2;
    const seats::Seat a = m_.desks[x], b = m_.desks[y];
    const int rows = std::abs(a.first - b.first), columns = std::abs(a.second - b.second);
    if (kind == 0) return std::max(rows, columns) == 1;
    if (kind == 1) return std::max(rows, columns) <= m_.far[k].reach && x != y;
    return m_.together[k].side ? !(rows == 0 && columns == 1) : std::max(rows, columns) != 1;
  }
  // Whether it is broken with s at place q and its partner where it is.
  bool Broken(int kind, int k, int s, int q) const {
    int other = 0;
    if (kind == 0) other = m_.apart[k].first == s ? m_.apart[k].second : m_.apart[k].first;
    if (kind == 1) other = m_.far[k].a == s ? m_.far[k].b : m_.far[k].a;
    if (kind == 2) other = m_.together[k].a == s ? m_.together[k].b : m_.together[k].a;
    return Breaks(kind, k, q, at_[other]);
  }
  void Swap(int p, int q) {
    const int s = occupant_[p], t = occupant_[q];
    if (s >= 0) at_[s] = q;
    if (t >= 0) at_[t] = p;
    std::swap(occupant_[p], occupant_[q]);
  }
  // What swapping the occupants of places p and q changes in the rules broken.
  int Change(int p, int q) {
    const int s = occupant_[p], t = occupant_[q];
    if (s < 0 || t < 0 || !partner_[static_cast<size_t>(s) * m_.students + t]) {
      int change = 0;
      if (s >= 0) change += Pen(s, q) - Pen(s, p);
      if (t >= 0) change += Pen(t, p) - Pen(t, q);
      return change;
    }
    // The penalties saw the rules between the two as if the other stayed put.
    int change = Pen(s, q) - Pen(s, p) + Pen(t, p) - Pen(t, q);
    for (const Link& l : pairs_[s]) {
      if (l.other == t) change += 2 * Breaks(l.kind, l.k, p, q) - Breaks(l.kind, l.k, q, q) - Breaks(l.kind, l.k, p, p);
    }
    return change;
  }
  // The places whose penalty for a partner of u changes when u moves from place `from` to
  // `to`: those within the rule's reach of either desk, or every place for 隣 and 近く.
  void Touched(const Link& l, int from, int to, std::vector<int>* out) {
    out->clear();
    if (l.kind == 2) {
      for (int r = 0; r < places_; ++r) out->push_back(r);
      return;
    }
    const auto& lists = near_[l.kind == 0 ? 1 : m_.far[l.k].reach];
    for (int d : {from, to}) {
      if (d >= deskCount_) continue;
      for (int e : lists[d]) {
        if (!mark_[e]) out->push_back(e);
        mark_[e] = 1;
      }
    }
    for (int e : *out) mark_[e] = 0;
  }
  // Swaps, keeping every partner's penalties up to date.
  void Move(int p, int q) {
    const int movers[2] = {occupant_[p], occupant_[q]};
    std::vector<int>& places = touched_;
    for (int u : movers) {
      if (u < 0) continue;
      for (const Link& l : pairs_[u]) {
        Touched(l, p, q, &places);
        for (int r : places) Pen(l.other, r) -= Broken(l.kind, l.k, l.other, r);
      }
    }
    Swap(p, q);
    for (int u : movers) {
      if (u < 0) continue;
      for (const Link& l : pairs_[u]) {
        Touched(l, p, q, &places);
        for (int r : places) Pen(l.other, r) += Broken(l.kind, l.k, l.other, r);
      }
    }
  }

  const Model& m_;
  std::mt19937_64& source_;
  int deskCount_ = 0, places_ = 0, cost_ = 0;
  std::vector<std::vector<Link>> pairs_;  // per student: its pair rules and the partner in each
  std::vector<bool> partner_;
  std::vector<std::vector<bool>> allowedDesk_;
  std::vector<int> occupant_, at_, pen_, touched_;
  std::map<int, std::vector<std::vector<int>>> near_;  // per reach: per desk, the desks within it
  std::vector<char> mark_;
};

}  // namespace

struct Proof::Parts {
  Parts(const Model& model, std::mt19937_64& random) : m(model), source(random) {}
  const Model& m;
  std::mt19937_64& source;
  struct Frame {
    int student = -1;
    std::vector<int> options;
    size_t next = 0;
  };
  struct Group {
    std::vector<int> members;
    int reach = 1;
  };
  std::vector<Frame> stack;
  std::vector<std::vector<int>> apart, far, close;  // partners, with the reach for far
  std::vector<std::vector<int>> reach;
  std::vector<std::vector<bool>> side;
  std::vector<Group> groups;
  std::vector<int> ruled, seat, owner, sex, colour;
  std::vector<bool> done, isRuled;
  int deskCount = 0, rows = 0, columns = 0, target = 0;
  int unseatLeft = 0, seated = 0, off = 0, budget = 0;
  int unplaced[3] = {0, 0, 0};  // students not yet placed: of unknown sex, boys, girls
  int freeDesks[2] = {0, 0};    // free desks of each colour
  bool counting = false;        // whether 男女 is searched
  mutable bool cut = false;     // whether the budget off the pattern ever dropped a branch
  std::vector<uint64_t> colourings;
  size_t colouring = 0;
  bool needFrame = true;
  std::unique_ptr<Walk> walk;
  Arrangement found;
  std::vector<char> blocks;
  std::vector<uint32_t> spaced, rowFree;  // rows' sets of desks with no two side by side
  std::vector<int> best, next;
  long sinceRestart = 0, cutoff = kFirstCutoff;

  bool Fits(int s, int d) const {
    for (int p : apart[s]) {
      if (seat[p] >= 0 && Neighbours(m.desks[seat[p]], m.desks[d])) return false;
    }
    for (size_t k = 0; k < far[s].size(); ++k) {
      const int p = far[s][k];
      if (seat[p] >= 0 && Steps(m.desks[seat[p]], m.desks[d]) <= reach[s][k]) return false;
    }
    for (size_t k = 0; k < close[s].size(); ++k) {
      const int p = close[s][k];
      if (seat[p] == -1 && done[p]) return false;  // the partner has no desk
      if (seat[p] < 0) continue;
      const seats::Seat x = m.desks[seat[p]], y = m.desks[d];
      if (side[s][k] ? !(x.first == y.first && std::abs(x.second - y.second) == 1) : !Neighbours(x, y)) return false;
    }
    return true;
  }
  bool Off(int s, int d) const { return counting && sex[s] != 0 && colour[d] != sex[s] - 1; }
  void Options(int s, std::vector<int>* out) const {
    out->clear();
    auto consider = [&](int d) {
      if (owner[d] >= 0 || !Fits(s, d)) return;
      if (Off(s, d) && off + 1 > budget) {
        cut = true;
        return;
      }
      if (std::find(m.avoid[s].begin(), m.avoid[s].end(), d) != m.avoid[s].end()) return;
      out->push_back(d);
    };
    if (m.mustSeat[s]) {
      for (int d : m.allowed[s]) consider(d);
    } else {
      for (int d = 0; d < deskCount; ++d) consider(d);
      if (unseatLeft > 0 && close[s].empty()) out->push_back(-1);
    }
  }
  void Place(int s, int d) {
    seat[s] = d;
    done[s] = true;
    --unplaced[sex[s]];
    if (d >= 0) {
      owner[d] = s;
      ++seated;
      --freeDesks[colour[d]];
      off += Off(s, d);
    } else {
      --unseatLeft;
    }
  }
  void Lift(int s) {
    const int d = seat[s];
    if (d >= 0) {
      owner[d] = -1;
      --seated;
      ++freeDesks[colour[d]];
      off -= Off(s, d);
    } else {
      ++unseatLeft;
    }
    ++unplaced[sex[s]];
    seat[s] = -1;
    done[s] = false;
  }
  // The students the rest must seat off the pattern at least.
  int RestOff() const {
    if (!counting) return 0;
    const int toSeat = target - seated;
    const int fit = std::min(unplaced[1], freeDesks[0]) + std::min(unplaced[2], freeDesks[1]) + unplaced[0];
    return std::max(0, toSeat - fit);
  }
  // The most students of the group that fit, no two neighbours, on the free desks none of its
  // placed members is next to: row by row, remembering the desks the last row took. Exact for
  // the group alone, so a group that passes it can always be completed on its own.
  int MostApart(const Group& g) {
    rowFree.assign(rows, 0);
    for (int d = 0; d < deskCount; ++d) {
      if (owner[d] >= 0) continue;
      const seats::Seat at = m.desks[d];
      bool near = false;
      for (int s : g.members) {
        if (seat[s] >= 0 && Neighbours(m.desks[seat[s]], at)) {
          near = true;
          break;
        }
      }
      if (!near) rowFree[at.first] |= 1u << at.second;
    }
    const size_t masks = spaced.size();
    best.assign(masks, -1);
    best[0] = 0;  // before the first row: nothing taken
    for (int r = 0; r < rows; ++r) {
      next.assign(masks, -1);
      for (size_t c = 0; c < masks; ++c) {
        if (spaced[c] & ~rowFree[r]) continue;
        int most = -1;
        for (size_t q = 0; q < masks; ++q) {
          if (best[q] < 0 || (spaced[c] & (spaced[q] | spaced[q] << 1 | spaced[q] >> 1))) continue;
          most = std::max(most, best[q]);
        }
        if (most >= 0) next[c] = most + std::popcount(spaced[c]);
      }
      best.swap(next);
    }
    return *std::max_element(best.begin(), best.end());
  }
  // Whether every group kept apart can still fit on the desks left to it.
  bool GroupsFit() {
    for (const Group& g : groups) {
      int waiting = 0, mayGo = 0;
      for (int s : g.members) {
        if (done[s]) continue;
        ++waiting;
        mayGo += !m.mustSeat[s];
      }
      waiting -= std::min(mayGo, unseatLeft);
      if (waiting <= 0) continue;
      const int size = g.reach + 1;
      const int across = columns / size + 2;
      int fewest = deskCount;
      for (int dy = 0; dy < size && fewest >= waiting; ++dy) {
        for (int dx = 0; dx < size && fewest >= waiting; ++dx) {
          blocks.assign(static_cast<size_t>((rows / size + 2) * across), 0);
          int count = 0;
          for (int d = 0; d < deskCount; ++d) {
            if (owner[d] >= 0) continue;
            const seats::Seat at = m.desks[d];
            bool near = false;
            for (int s : g.members) {
              if (seat[s] >= 0 && Steps(m.desks[seat[s]], at) <= g.reach) {
                near = true;
                break;
              }
            }
            if (near) continue;
            char& b = blocks[static_cast<size_t>(((at.first + dy) / size) * across + (at.second + dx) / size)];
            count += b == 0;
            b = 1;
          }
          fewest = std::min(fewest, count);
        }
      }
      if (fewest < waiting) return false;
      // The exact count costs more; it is worth it only once the blocks leave little room.
      if (g.reach == 1 && columns <= kWidestRow && fewest - waiting <= kRoomToSpare && MostApart(g) < waiting) {
        return false;
      }
    }
    return true;
  }
  void Start() {
    stack.clear();
    sinceRestart = 0;
    cutoff = kFirstCutoff;
    needFrame = true;
    const uint64_t c = colourings[colouring];
    freeDesks[0] = freeDesks[1] = 0;
    for (int d = 0; d < deskCount; ++d) {
      colour[d] = counting ? Colour(m.pattern, m.desks[d], c) : 0;
      ++freeDesks[colour[d]];
    }
  }
  // The students no rule names, on the desks left, as few of them off the pattern as can be.
  void Finish() {
    found = seat;
    std::vector<int> rest[3];
    for (int s = 0; s < m.students; ++s) {
      if (!done[s]) rest[sex[s]].push_back(s);
    }
    std::vector<int> free[2];
    for (int d = 0; d < deskCount; ++d) {
      if (owner[d] < 0) free[colour[d]].push_back(d);
    }
    for (auto& r : rest) std::shuffle(r.begin(), r.end(), source);
    for (auto& f : free) std::shuffle(f.begin(), f.end(), source);
    int toSeat = target - seated;
    std::vector<int> left;
    auto take = [&](std::vector<int>& students, std::vector<int>& desks) {
      while (toSeat > 0 && !students.empty() && !desks.empty()) {
        found[students.back()] = desks.back();
        students.pop_back();
        desks.pop_back();
        --toSeat;
      }
    };
    take(rest[1], free[0]);
    take(rest[2], free[1]);
    std::vector<int> desks = free[0];
    desks.insert(desks.end(), free[1].begin(), free[1].end());
    std::shuffle(desks.begin(), desks.end(), source);
    take(rest[0], desks);
    std::vector<int> others = rest[1];
    others.insert(others.end(), rest[2].begin(), rest[2].end());
    take(others, desks);
  }
};

Proof::Proof(const Model& m, std::mt19937_64& source) : parts_(new Parts(m, source)) {
  Parts& p = *parts_;
  const int n = m.students;
  p.deskCount = static_cast<int>(m.desks.size());
  p.target = std::min(n, p.deskCount);
  for (const auto& d : m.desks) {
    p.rows = std::max(p.rows, d.first + 1);
    p.columns = std::max(p.columns, d.second + 1);
  }
  p.apart.assign(n, {});
  p.far.assign(n, {});
  p.close.assign(n, {});
  p.reach.assign(n, {});
  p.side.assign(n, {});
  std::vector<std::vector<int>> kept(n, std::vector<int>(n, 0));  // the reach each pair is kept apart by
  for (const auto& [s, t] : m.apart) {
    p.apart[s].push_back(t);
    p.apart[t].push_back(s);
    kept[s][t] = kept[t][s] = std::max(kept[s][t], 1);
  }
  for (const Pair& q : m.far) {
    p.far[q.a].push_back(q.b);
    p.reach[q.a].push_back(q.reach);
    p.far[q.b].push_back(q.a);
    p.reach[q.b].push_back(q.reach);
    kept[q.a][q.b] = kept[q.b][q.a] = std::max(kept[q.a][q.b], q.reach);
  }
  for (const Close& c : m.together) {
    p.close[c.a].push_back(c.b);
    p.side[c.a].push_back(c.side);
    p.close[c.b].push_back(c.a);
    p.side[c.b].push_back(c.side);
  }
  // Groups whose members are all kept apart from one another, grown greedily from each student
  // (the 離す lines give them back, and old neighbours of one 2 x 2 block make others).
  std::vector<int> reaches;
  for (const auto& row : kept) {
    for (int r : row) {
      if (r > 0 && std::find(reaches.begin(), reaches.end(), r) == reaches.end()) reaches.push_back(r);
    }
  }
  std::vector<std::vector<int>> seen;
  for (int r : reaches) {
    for (int s = 0; s < n; ++s) {
      std::vector<int> group = {s};
      for (int t = 0; t < n; ++t) {
        bool all = t != s;
        for (int u : group) all = all && kept[t][u] >= r;
        if (all) group.push_back(t);
      }
      if (group.size() < 3) continue;
      std::sort(group.begin(), group.end());
      if (std::find(seen.begin(), seen.end(), group) != seen.end()) continue;
      seen.push_back(group);
      p.groups.push_back({group, r});
    }
  }
  p.isRuled.assign(n, false);
  for (int s = 0; s < n; ++s) {
    if (m.mustSeat[s] || !m.avoid[s].empty() || !p.apart[s].empty() || !p.far[s].empty() || !p.close[s].empty()) {
      p.ruled.push_back(s);
      p.isRuled[s] = true;
    }
  }
  p.sex.assign(n, 0);
  const uint64_t colourings = m.mixed ? Colourings(m.pattern, p.rows) : 1;
  p.counting = m.mixed && colourings <= kMostColourings && static_cast<int>(m.sex.size()) == n;
  if (p.counting) {
    p.sex = m.sex;
    for (uint64_t c = 0; c < colourings; ++c) p.colourings.push_back(c);
    std::shuffle(p.colourings.begin(), p.colourings.end(), source);
  } else {
    p.colourings.push_back(0);
  }
  p.budget = m.offPattern;
  p.seat.assign(n, -1);
  p.done.assign(n, false);
  p.owner.assign(p.deskCount, -1);
  p.colour.assign(p.deskCount, 0);
  for (int s = 0; s < n; ++s) ++p.unplaced[p.sex[s]];
  p.unseatLeft = std::max(0, n - p.deskCount);
  if (p.columns <= kWidestRow) {
    for (uint32_t mask = 0; mask < (1u << p.columns); ++mask) {
      if ((mask & (mask << 1)) == 0) p.spaced.push_back(mask);
    }
  }
  p.Start();
  if (!p.counting) p.walk = std::make_unique<Walk>(m, source);
}

Proof::~Proof() = default;

bool Proof::CountsOff() const { return parts_->counting; }

bool Proof::OffMattered() const { return parts_->cut; }

const Arrangement& Proof::Seating() const { return parts_->found; }

Proof::State Proof::Run(long nodes) {
  Parts& p = *parts_;
  if (!p.found.empty()) return Found;
  if (p.colouring >= p.colourings.size()) return Exhausted;
  std::vector<int> options;
  for (long k = 0; k < nodes; ++k) {
    // Sixteen steps of the walk cost about as much as a node of the search.
    if (p.walk && p.walk->Run(16, &p.found)) {
      if (Keeps(p.m, p.found)) return Found;
      p.found.clear();
      p.walk.reset();
    }
    if (p.needFrame) {
      p.needFrame = false;
      Parts::Frame frame;
      // When a count already rules the branch out, a frame without choices backs up at once.
      const bool over = p.off + p.RestOff() > p.budget;
      p.cut = p.cut || over;
      if (!over && p.GroupsFit()) {
        // The student with the fewest choices next.
        for (int s : p.ruled) {
          if (p.done[s]) continue;
          p.Options(s, &options);
          if (frame.student < 0 || options.size() < frame.options.size()) {
            frame.student = s;
            frame.options.swap(options);
            if (frame.options.empty()) break;
          }
        }
        if (frame.student < 0) {
          p.Finish();
          return Found;
        }
        std::shuffle(frame.options.begin(), frame.options.end(), p.source);
      }
      p.stack.push_back(std::move(frame));
      continue;
    }
    if (++p.sinceRestart > p.cutoff) {
      while (!p.stack.empty()) {
        if (p.stack.back().next > 0) p.Lift(p.stack.back().student);
        p.stack.pop_back();
      }
      p.sinceRestart = 0;
      p.cutoff += p.cutoff / 2;
      p.needFrame = true;
      continue;
    }
    Parts::Frame& f = p.stack.back();
    if (f.next > 0) p.Lift(f.student);
    if (f.next < f.options.size()) {
      p.Place(f.student, f.options[f.next++]);
      p.needFrame = true;
      continue;
    }
    p.stack.pop_back();
    if (p.stack.empty()) {
      // This colouring is exhausted; the next one starts from nothing.
      if (++p.colouring >= p.colourings.size()) return Exhausted;
      p.Start();
    }
  }
  return Going;
}

}  // namespace rules
