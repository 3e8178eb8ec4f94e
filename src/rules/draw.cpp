// Drawing an arrangement that keeps every rule, and handing it to the draw room's order.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "platform/files/files.h"
#include "rules/grouped.h"
#include "rules/parts.h"

namespace rules {

namespace {

// The work done between two looks at the clock, each well under a millisecond on a class of
// forty: transfer steps of the counted draw's count, exact tries, moves of the first search,
// nodes of the proof search, moves of the chain (with hot replicas, the slowest of them).
constexpr long kCountSteps = 20'000;
constexpr long kExactTries = 64;
constexpr long kSearchPart = 20, kProofPart = 5, kChainPart = 50;
// The searches' turns: the balance between finding a seating and proving there is none that
// the draw has always kept.
constexpr long kSearchTurn = 200, kProofTurn = 50;

}  // namespace

int Uniform(std::mt19937_64& source, int below) {
  return static_cast<int>(std::uniform_int_distribution<int>(0, below - 1)(source));
}

int Steps(seats::Seat a, seats::Seat b) {
  return std::max(std::abs(a.first - b.first), std::abs(a.second - b.second));
}

int RowCount(const Model& m) {
  int rows = 0;
  for (const auto& d : m.desks) rows = std::max(rows, d.first + 1);
  return rows;
}

bool KeepsPairs(const Model& m, const Arrangement& a) {
  for (int s = 0; s < m.students; ++s) {
    if (a[s] >= 0 && std::find(m.avoid[s].begin(), m.avoid[s].end(), a[s]) != m.avoid[s].end()) return false;
  }
  for (const auto& [s, t] : m.apart) {
    if (a[s] >= 0 && a[t] >= 0 && Neighbours(m.desks[a[s]], m.desks[a[t]])) return false;
  }
  for (const Pair& p : m.far) {
    if (a[p.a] >= 0 && a[p.b] >= 0 && Steps(m.desks[a[p.a]], m.desks[a[p.b]]) <= p.reach) return false;
  }
  for (const Close& c : m.together) {
    if (a[c.a] < 0 || a[c.b] < 0) return false;
    const seats::Seat x = m.desks[a[c.a]], y = m.desks[a[c.b]];
    if (c.side ? !(x.first == y.first && std::abs(x.second - y.second) == 1) : !Neighbours(x, y)) return false;
  }
  return true;
}

uint64_t Fitting(const Model& m, const Arrangement& a) {
  if (!m.mixed) return 1;
  if (m.pattern != Pattern::Side) {
    return (OffPattern(m, a, 0) <= m.offPattern) + (OffPattern(m, a, 1) <= m.offPattern);
  }
  // Each row starts either way: count the choices whose students off the pattern add up to no
  // more than the fewest possible, row by row.
  const int rows = RowCount(m);
  std::vector<std::array<int, 2>> offs(rows, {0, 0});
  for (int s = 0; s < m.students; ++s) {
    if (a[s] < 0 || m.sex[s] == 0) continue;
    const seats::Seat d = m.desks[a[s]];
    for (int start = 0; start < 2; ++start) offs[d.first][start] += Colour(m.pattern, d, start << d.first) != m.sex[s] - 1;
  }
  std::vector<uint64_t> ways(m.offPattern + 1, 0);
  ways[0] = 1;
  for (int r = 0; r < rows; ++r) {
    std::vector<uint64_t> next(ways.size(), 0);
    for (size_t o = 0; o < ways.size(); ++o) {
      for (int start = 0; start < 2; ++start) {
        const size_t to = o + offs[r][start];
        if (to < next.size()) next[to] += ways[o];
      }
    }
    ways = std::move(next);
  }
  uint64_t total = 0;
  for (uint64_t w : ways) total += w;
  return total;
}

bool Keeps(const Model& m, const Arrangement& a) {
  const int deskCount = static_cast<int>(m.desks.size());
  if (static_cast<int>(a.size()) != m.students) return false;
  std::vector<bool> used(deskCount, false);
  int seated = 0;
  for (int s = 0; s < m.students; ++s) {
    const int d = a[s];
    if (d < 0) {
      if (m.mustSeat[s]) return false;
      continue;
    }
    if (d >= deskCount || used[d]) return false;
    used[d] = true;
    ++seated;
    if (m.mustSeat[s] && !std::binary_search(m.allowed[s].begin(), m.allowed[s].end(), d)) return false;
  }
  return seated == std::min(m.students, deskCount) && KeepsPairs(m, a) && Fitting(m, a) > 0;
}

struct Drawing::State {
  State(const Model& m, std::mt19937_64& random, const Limits& l) : model(m), source(random), limits(l) {
    for (int x : model.sex) mostOff += x != 0;
    exact.emplace(model);
  }
  // A copy, since the fewest students off the 男女 pattern may turn out more than the head
  // counts say once every rule is searched.
  Model model;
  std::mt19937_64& source;
  Limits limits;
  // Made again when the count off the pattern is raised: its proposals must cover every seating
  // the chain may stand on.
  std::optional<Exact> exact;
  // Groups kept apart counted exactly: made once the plain exact draw has had its time, so that
  // every file it draws in time draws as it always has.
  std::unique_ptr<Grouped> grouped;
  std::unique_ptr<Search> search;
  std::unique_ptr<Proof> proof;
  std::unique_ptr<Chain> chain;
  Arrangement result;
  double rejecting = 0, grouping = 0, searching = 0;  // seconds spent so far
  How how = How::Working;
  bool proofDone = false;
  long searchLeft = 0, proofLeft = 0;  // of the searches' turns: what is left to make
  int mostOff = 0;  // students of known sex: no more than these can sit off the pattern
};

Drawing::Drawing(const Model& model, std::mt19937_64& source, const Limits& limits)
    : state_(new State(model, source, limits)) {}

Drawing::~Drawing() { delete state_; }

int Drawing::Off() const { return state_->model.offPattern; }

const Arrangement& Drawing::Result() const { return state_->result; }

How Drawing::Step(double seconds) {
  State& d = *state_;
  if (d.how != How::Working) return d.how;
  const auto start = Clock::now();
  auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // Exact draws first, each way for as long as the limit allows: false when the slice ran out.
  // The clock is read after every `every` tries (a power of two): often enough that the slice
  // ends on time, seldom enough that reading it costs nothing beside the tries.
  auto exactly = [&](auto& draw, double* spentSoFar, long every) {
    const double begun = since();
    for (long tries = 0;; ++tries) {
      if (draw.Try(d.source, &d.result)) {
        d.how = How::Rejection;
        return true;
      }
      if ((tries & (every - 1)) == every - 1) {
        const double spent = since() - begun;
        if (*spentSoFar + spent >= d.limits.rejectSeconds) {
          *spentSoFar += spent;
          return true;
        }
        if (since() >= seconds) {
          *spentSoFar += spent;
          return false;
        }
      }
    }
  };
  if (d.exact->Usable() && d.rejecting < d.limits.rejectSeconds) {
    if (!exactly(*d.exact, &d.rejecting, kExactTries)) return How::Working;
    if (d.how == How::Rejection) return d.how;
  }
  if (!d.grouped && d.limits.rejectSeconds > 0) d.grouped = std::make_unique<Grouped>(d.model);
  if (d.grouped) {
    // Its count may take a few frames' time: a bounded part of it at a time, as long as the
    // slice lasts.
    bool built;
    while (!(built = d.grouped->Build(kCountSteps)) && since() < seconds) {
    }
    if (!built || since() >= seconds) return How::Working;
  }
  if (d.grouped && d.grouped->Usable() && d.grouping < d.limits.rejectSeconds) {
    // A counted try draws its desk sets back through every row's states: up to a tenth of a
    // millisecond on the fullest rooms, so the clock is read after each.
    if (!exactly(*d.grouped, &d.grouping, 1)) return How::Working;
    if (d.how == How::Rejection) return d.how;
  }
  // Then a search for a first arrangement that keeps every rule, and beside it the search that
  // can prove that nothing fits; from the first arrangement, the chain walks its full length.
  const double begun = since();
  if (!d.chain) {
    if (!d.search) {
      d.search = std::make_unique<Search>(d.model, d.source);
      d.proof = std::make_unique<Proof>(d.model, d.source);
      d.proofDone = false;
    }
    Arrangement first;
    bool found = false;
    // The two searches take turns, as they always have: kSearchTurn moves of the one, then
    // kProofTurn nodes of the other until it has found or proven something. Each turn is made a
    // part at a time, so that the slice ends on time; where it ends changes nothing in what they do.
    do {
      if (d.searchLeft == 0 && d.proofLeft == 0) d.searchLeft = kSearchTurn;
      if (d.searchLeft > 0) {
        const long moves = std::min(d.searchLeft, kSearchPart);
        d.searchLeft -= moves;
        found = d.search->Run(moves, &first);
        if (d.searchLeft == 0 && !found && !d.proofDone) d.proofLeft = kProofTurn;
        continue;
      }
      const long nodes = std::min(d.proofLeft, kProofPart);
      d.proofLeft -= nodes;
      const Proof::State p = d.proof->Run(nodes);
      if (p == Proof::Exhausted) {
        if (!d.model.mixed || !d.proof->CountsOff() || !d.proof->OffMattered() || d.model.offPattern >= d.mostOff) {
          return d.how = How::None;
        }
        // Proven: no seating keeps every rule with this few off the pattern. One more may sit
        // off it; the searches start again on the new count.
        ++d.model.offPattern;
        d.exact.emplace(d.model);
        d.search = std::make_unique<Search>(d.model, d.source);
        d.proof = std::make_unique<Proof>(d.model, d.source);
        d.proofLeft = 0;
      } else if (p == Proof::Found) {
        d.proofDone = true;
        d.proofLeft = 0;
        if (Keeps(d.model, d.proof->Seating())) {
          first = d.proof->Seating();
          found = true;
        }
      }
    } while (!found && since() < seconds);
    d.searching += since() - begun;
    if (!found) {
      if (d.searching >= d.limits.searchSeconds) return d.how = How::Unknown;
      return How::Working;
    }
    d.search.reset();
    d.proof.reset();
    d.chain = std::make_unique<Chain>(d.model, d.source, *d.exact, first);
  }
  // With hot replicas 500 moves take a whole slice; a part of that many ends it on time. At
  // least one part a slice, however short, so that every slice moves the draw on.
  do {
    if (d.chain->Run(kChainPart, &d.result)) return d.how = How::Chain;
  } while (since() < seconds);
  return How::Working;
}

How Draw(const Model& model, std::mt19937_64& source, Arrangement* out, const Limits& limits) {
  Drawing drawing(model, source, limits);
  How how;
  while ((how = drawing.Step(1.0)) == How::Working) {
  }
  if (how == How::Rejection || how == How::Chain) *out = drawing.Result();
  return how;
}

void Present(const Model& m, const Arrangement& a, std::mt19937_64& source, std::vector<std::string>* member,
             std::vector<seats::Seat>* gap) {
  // The reveal order is a fresh uniform order of the seated pairs, as the two independent
  // shuffles gave before; empty desks and students without a desk come after them, as before.
  std::vector<std::pair<int, int>> pairs;  // (student, desk)
  std::vector<int> unseated, empty;
  std::vector<bool> used(m.desks.size(), false);
  for (int s = 0; s < m.students; ++s) {
    if (a[s] >= 0) {
      pairs.emplace_back(s, a[s]);
      used[a[s]] = true;
    } else {
      unseated.push_back(s);
    }
  }
  for (int d = 0; d < static_cast<int>(m.desks.size()); ++d) {
    if (!used[d]) empty.push_back(d);
  }
  std::shuffle(pairs.begin(), pairs.end(), source);
  std::shuffle(unseated.begin(), unseated.end(), source);
  std::shuffle(empty.begin(), empty.end(), source);

  std::vector<std::string> names;
  gap->clear();
  for (const auto& [s, d] : pairs) {
    names.push_back((*member)[s]);
    gap->push_back(m.desks[d]);
  }
  for (int s : unseated) names.push_back((*member)[s]);
  for (int d : empty) gap->push_back(m.desks[d]);
  *member = std::move(names);
}

std::string RulesPathFor(const std::string& rosterFile) {
  for (const char* ext : {".txt", ".csv", ".tsv", ".xlsx"}) {
    const std::string e = ext;
    if (rosterFile.size() > e.size() && rosterFile.compare(rosterFile.size() - e.size(), e.size(), e) == 0) {
      return loadnames::RosterPath(rosterFile.substr(0, rosterFile.size() - e.size()) + ".rules");
    }
  }
  return "";
}

std::vector<bool> WithRules(const std::vector<std::string>& rosterFiles) {
  std::vector<std::string> entries;
  std::string error;
  std::vector<bool> marks(rosterFiles.size(), false);
  if (!platform::ListDir(loadnames::kFolder, &entries, &error)) return marks;
  for (size_t k = 0; k < rosterFiles.size(); ++k) {
    const std::string path = RulesPathFor(rosterFiles[k]);
    if (!path.empty()) marks[k] = std::binary_search(entries.begin(), entries.end(), path.substr(path.find('/') + 1));
  }
  return marks;
}

}  // namespace rules
