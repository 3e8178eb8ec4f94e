// Drawing an arrangement that keeps every rule, and handing it to the draw room's order.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "loadnames/loadnames.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/random.h"
#include "rules/rules.h"

namespace rules {

namespace {

using Clock = std::chrono::steady_clock;

int Uniform(std::mt19937_64& source, int below) {
  return static_cast<int>(std::uniform_int_distribution<int>(0, below - 1)(source));
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The conditions that are left to rejection: old desks and students kept apart.
bool KeepsPairs(const Model& m, const Arrangement& a) {
  for (int s = 0; s < m.students; ++s) {
    if (a[s] >= 0 && Contains(m.avoid[s], a[s])) return false;
  }
  for (const auto& [s, t] : m.apart) {
    if (a[s] >= 0 && a[t] >= 0 && Neighbours(m.desks[a[s]], m.desks[a[t]])) return false;
  }
  return true;
}

// Seats the students that are not yet seated on the desks nobody has, uniformly: when the
// students are fewer, each takes a random free desk; when the desks are fewer, each desk takes a
// random student and the rest get none. Either way every way of pairing the two is equally likely.
void FillRest(std::mt19937_64& source, const std::vector<int>& students, const std::vector<int>& desks,
              Arrangement* a) {
  std::vector<int> ss = students, ds = desks;
  if (ss.size() <= ds.size()) {
    for (size_t k = 0; k < ss.size(); ++k) {
      std::swap(ds[k], ds[k + Uniform(source, static_cast<int>(ds.size() - k))]);
      (*a)[ss[k]] = ds[k];
    }
  } else {
    for (size_t k = 0; k < ds.size(); ++k) {
      std::swap(ss[k], ss[k + Uniform(source, static_cast<int>(ss.size() - k))]);
      (*a)[ss[k]] = ds[k];
    }
  }
}

// One uniform arrangement among those that seat every must-seat student at a desk it may take.
//
// Why it is exactly uniform. The must-seat students are placed one after another, those with the
// fewest allowed desks first. Student t draws u uniformly from 0..b_t-1, where
//   b_t = |A_t| - (number of earlier students whose allowed set lies inside A_t);
// those earlier students sit on b_t's missing desks for sure, so at most b_t desks of A_t are
// still free. If u is below the number c_t of free desks, the student takes the u-th of them;
// otherwise the whole attempt is rejected. A given placement of all must-seat students thus comes
// out with probability 1/b_1 * 1/b_2 * ..., the same for every placement, because the b_t depend
// only on the allowed sets. (With nested sets, such as front rows only, c_t always equals b_t
// and nothing is rejected.) The other students then fill the remaining desks uniformly, and the
// number of ways to do that is the same whatever the must-seat students took (the counts of
// desks and students left do not depend on it). So every arrangement that keeps the desk rules
// is equally likely; rejecting those that break a pairwise rule or an old desk leaves every
// arrangement that keeps all rules equally likely.
class Sampler {
 public:
  explicit Sampler(const Model& m) : m_(m) {
    for (int s = 0; s < m.students; ++s) (m.mustSeat[s] ? order_ : others_).push_back(s);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return m.allowed[a].size() < m.allowed[b].size(); });
    for (size_t t = 0; t < order_.size(); ++t) {
      const auto& mine = m.allowed[order_[t]];
      int inside = 0;
      for (size_t e = 0; e < t; ++e) {
        const auto& earlier = m.allowed[order_[e]];
        inside += std::includes(mine.begin(), mine.end(), earlier.begin(), earlier.end());
      }
      bound_.push_back(static_cast<int>(mine.size()) - inside);
      if (bound_.back() <= 0) possible_ = false;
    }
  }

  bool Possible() const { return possible_; }

  bool Try(std::mt19937_64& source, Arrangement* a) {
    const int deskCount = static_cast<int>(m_.desks.size());
    a->assign(m_.students, -1);
    taken_.assign(deskCount, false);
    for (size_t t = 0; t < order_.size(); ++t) {
      const int s = order_[t];
      int u = Uniform(source, bound_[t]);
      int chosen = -1;
      for (int d : m_.allowed[s]) {
        if (taken_[d]) continue;
        if (u-- == 0) {
          chosen = d;
          break;
        }
      }
      if (chosen < 0) return false;
      taken_[chosen] = true;
      (*a)[s] = chosen;
    }
    free_.clear();
    for (int d = 0; d < deskCount; ++d) {
      if (!taken_[d]) free_.push_back(d);
    }
    FillRest(source, others_, free_, a);
    return KeepsPairs(m_, *a);
  }

 private:
  const Model& m_;
  std::vector<int> order_, others_, bound_, free_;
  std::vector<bool> taken_;
  bool possible_ = true;
};

// A randomised depth-first search over the students that have any rule, the one with the fewest
// choices next, restarted with a doubling step limit. Used only when rejection found nothing, so
// its answer keeps every rule but is not drawn uniformly. A search that ends without reaching its
// limit has tried everything: no arrangement exists.
class Search {
 public:
  Search(const Model& m, std::mt19937_64& source, Clock::time_point deadline)
      : m_(m), source_(source), deadline_(deadline), partners_(m.students) {
    for (const auto& [s, t] : m.apart) {
      partners_[s].push_back(t);
      partners_[t].push_back(s);
    }
    for (int s = 0; s < m.students; ++s) {
      const bool ruled = m.mustSeat[s] || !m.avoid[s].empty() || !partners_[s].empty();
      (ruled ? ruled_ : free_).push_back(s);
    }
  }

  // True with an arrangement; false with `proven` when none exists.
  bool Run(Arrangement* out, bool* proven) {
    *proven = false;
    for (long limit = 1000; Clock::now() < deadline_; limit *= 2) {
      seat_.assign(m_.students, -1);
      owner_.assign(m_.desks.size(), -1);
      done_.assign(m_.students, false);
      unseatLeft_ = std::max<int>(0, m_.students - static_cast<int>(m_.desks.size()));
      nodes_ = 0;
      limit_ = limit;
      cut_ = false;
      std::shuffle(ruled_.begin(), ruled_.end(), source_);
      if (Step(static_cast<int>(ruled_.size()))) {
        std::vector<int> left;
        for (int d = 0; d < static_cast<int>(owner_.size()); ++d) {
          if (owner_[d] < 0) left.push_back(d);
        }
        *out = seat_;
        FillRest(source_, free_, left, out);
        return true;
      }
      if (!cut_) {
        *proven = true;
        return false;
      }
    }
    return false;
  }

 private:
  void Options(int s, std::vector<int>* out) {
    out->clear();
    const int deskCount = static_cast<int>(m_.desks.size());
    auto consider = [&](int d) {
      if (owner_[d] >= 0 || Contains(m_.avoid[s], d)) return;
      for (int p : partners_[s]) {
        if (seat_[p] >= 0 && Neighbours(m_.desks[seat_[p]], m_.desks[d])) return;
      }
      out->push_back(d);
    };
    if (m_.mustSeat[s]) {
      for (int d : m_.allowed[s]) consider(d);
    } else {
      for (int d = 0; d < deskCount; ++d) consider(d);
      if (unseatLeft_ > 0) out->push_back(-1);
    }
  }

  bool Step(int left) {
    if (left == 0) return true;
    if (++nodes_ > limit_ || ((nodes_ & 1023) == 0 && Clock::now() >= deadline_)) {
      cut_ = true;
      return false;
    }
    int best = -1;
    std::vector<int> options, bestOptions;
    for (int s : ruled_) {
      if (done_[s]) continue;
      Options(s, &options);
      if (best < 0 || options.size() < bestOptions.size()) {
        best = s;
        bestOptions.swap(options);
        if (bestOptions.empty()) return false;
      }
    }
    std::shuffle(bestOptions.begin(), bestOptions.end(), source_);
    done_[best] = true;
    for (int d : bestOptions) {
      seat_[best] = d;
      if (d >= 0) {
        owner_[d] = best;
      } else {
        --unseatLeft_;
      }
      if (Step(left - 1)) return true;
      if (d >= 0) {
        owner_[d] = -1;
      } else {
        ++unseatLeft_;
      }
      seat_[best] = -1;
      if (cut_) break;
    }
    done_[best] = false;
    return false;
  }

  const Model& m_;
  std::mt19937_64& source_;
  Clock::time_point deadline_;
  std::vector<std::vector<int>> partners_;
  std::vector<int> ruled_, free_, seat_, owner_;
  std::vector<bool> done_;
  int unseatLeft_ = 0;
  long nodes_ = 0, limit_ = 0;
  bool cut_ = false;
};

// Walks away from the search's answer by random swaps that keep every rule: two places (desks,
// or the places of students without a desk) are chosen uniformly and their occupants swapped when
// the result keeps the rules. The swap is its own reverse and equally likely both ways, so in the
// long run the walk makes every arrangement it can reach equally likely; the answer thus no
// longer leans towards the order in which the search tried things.
void Wander(const Model& m, std::mt19937_64& source, Arrangement* a, long steps, Clock::time_point deadline) {
  const int deskCount = static_cast<int>(m.desks.size());
  std::vector<std::vector<int>> partners(m.students);
  for (const auto& [s, t] : m.apart) {
    partners[s].push_back(t);
    partners[t].push_back(s);
  }
  // Place p < deskCount is a desk; the others hold the students without one.
  std::vector<int> occupant(deskCount, -1);
  for (int s = 0; s < m.students; ++s) {
    if ((*a)[s] >= 0) {
      occupant[(*a)[s]] = s;
    } else {
      occupant.push_back(s);
    }
  }
  const int places = static_cast<int>(occupant.size());
  if (places < 2) return;
  auto fits = [&](int s) {
    const int d = (*a)[s];
    if (d < 0) return !m.mustSeat[s];
    if (m.mustSeat[s] && !std::binary_search(m.allowed[s].begin(), m.allowed[s].end(), d)) return false;
    if (Contains(m.avoid[s], d)) return false;
    for (int t : partners[s]) {
      if ((*a)[t] >= 0 && Neighbours(m.desks[d], m.desks[(*a)[t]])) return false;
    }
    return true;
  };
  auto put = [&](int s, int p) {
    if (s >= 0) (*a)[s] = p < deskCount ? p : -1;
  };
  for (long step = 0; step < steps; ++step) {
    if ((step & 4095) == 0 && Clock::now() >= deadline) break;
    const int p = Uniform(source, places), q = Uniform(source, places);
    const int s = occupant[p], t = occupant[q];
    if (p == q || s == t) continue;
    put(s, q);
    put(t, p);
    if ((s < 0 || fits(s)) && (t < 0 || fits(t))) {
      std::swap(occupant[p], occupant[q]);
    } else {
      put(s, p);
      put(t, q);
    }
  }
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// The line as the teacher wrote it, for the full message.
std::string LineText(std::string_view text, int line) {
  for (int k = 1; k < line; ++k) {
    size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return "";
    text.remove_prefix(lf + 1);
  }
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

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
    if (m.mustSeat[s] && !Contains(m.allowed[s], d)) return false;
  }
  return seated == std::min(m.students, deskCount) && KeepsPairs(m, a);
}

How Draw(const Model& m, std::mt19937_64& source, Arrangement* out, const Limits& limits) {
  auto since = [start = Clock::now()] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  Sampler sampler(m);
  if (sampler.Possible() && limits.rejectSeconds > 0) {
    for (long tries = 0;; ++tries) {
      if (sampler.Try(source, out)) return How::Rejection;
      if ((tries & 63) == 63 && since() >= limits.rejectSeconds) break;
    }
  }
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(limits.searchSeconds));
  Search search(m, source, deadline);
  bool proven = false;
  if (!search.Run(out, &proven)) return How::None;
  const long places = static_cast<long>(std::max<size_t>(m.desks.size(), m.students));
  Wander(m, source, out, 200 * places * places, Clock::now() + std::chrono::milliseconds(500));
  return How::Search;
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
      return "data/" + rosterFile.substr(0, rosterFile.size() - e.size()) + ".rules";
    }
  }
  return "";
}

std::vector<bool> WithRules(const std::vector<std::string>& rosterFiles) {
  std::vector<std::string> entries;
  std::string error;
  std::vector<bool> marks(rosterFiles.size(), false);
  if (!platform::ListDir("data", &entries, &error)) return marks;
  for (size_t k = 0; k < rosterFiles.size(); ++k) {
    const std::string path = RulesPathFor(rosterFiles[k]);
    if (!path.empty()) marks[k] = std::binary_search(entries.begin(), entries.end(), path.substr(5));
  }
  return marks;
}

bool Apply(const std::string& rosterFile, std::vector<std::string>* member, const seats::Grid& grid,
           std::vector<seats::Seat>* gap, std::string* banner) {
  const std::string path = RulesPathFor(rosterFile);
  if (path.empty() || !WithRules({rosterFile}).front()) return true;

  std::string text, error;
  auto refuse = [&](const Problem& p) {
    *banner = p.line > 0 ? "ルール " + std::to_string(p.line) + "行目: " + p.text : "ルール: " + p.text;
    std::string full = path;
    if (p.line > 0) full += " " + std::to_string(p.line) + "行目「" + LineText(text, p.line) + "」";
    platform::LogError(full + ": " + p.text + (error.empty() ? "" : " (" + error + ")"));
    return false;
  };
  if (!platform::ReadWholeFile(path, &text, &error)) return refuse({0, "ルールのファイルを読めません"});
  // Saved by Notepad or a spreadsheet, the file may well be Shift_JIS, like a roster.
  text = loadnames::DecodeText(std::move(text));

  std::vector<Rule> rules;
  Problem problem;
  if (!Parse(text, &rules, &problem)) return refuse(problem);
  if (rules.empty()) return true;

  Chart previous;
  std::string previousPath;
  bool hasPrevious = false;
  const bool wantsPrevious = std::any_of(rules.begin(), rules.end(), [](const Rule& r) {
    return r.kind == Kind::NewSeat || r.kind == Kind::NewNeighbours;
  });
  if (wantsPrevious) {
    hasPrevious = FindPreviousChart("output", *member, &previous, &previousPath);
    platform::LogError(path + ": " +
                       (hasPrevious ? "前回の座席表は " + previousPath
                                    : std::string("名簿の半分以上が載った前回の座席表がないので、前回についてのルールは使いません")));
  }

  Model model;
  if (!Check(rules, *member, grid, hasPrevious ? &previous : nullptr, &model, &problem)) return refuse(problem);

  Arrangement arrangement;
  const Limits limits;
  auto& source = platform::ShuffleSource();
  const How how = Draw(model, source, &arrangement, limits);
  if (how == How::None) return refuse({0, "すべてのルールを守る並べ方が見つかりません"});
  if (how == How::Search) {
    platform::LogError(path + ": " + Seconds(limits.rejectSeconds) +
                       "秒で見つからなかったので、探索で並べました（どの並べ方も同じ確率、とは限りません）");
  }
  Present(model, arrangement, source, member, gap);
  return true;
}

}  // namespace rules
