// The line, or the pair of lines, to blame when no seating keeps a rules file: each line alone,
// then each pair, checked and searched as a file of its own on the same room, roster and last
// chart. The first that is proven impossible on its own is named; a teacher mends that one.
#include "rules/parts.h"

namespace rules {

namespace {

// Search nodes one line or pair may take before it counts as possible; the whole hunt stops after
// kSeconds of work and then names no line. Both keep a refusal from waiting on a long hunt.
constexpr long kNodes = 40000;
constexpr double kSeconds = 3.0;
// Nodes between looks at the clock: a node of a large file can take a tenth of a millisecond, so
// a hundred of them could overrun a frame's slice.
constexpr long kSlice = 10;

}  // namespace

struct Culprit::Parts {
  std::vector<Rule> rules;
  std::vector<std::string> roster;
  seats::Grid grid;
  Chart previous;
  bool hasPrevious = false;
  std::mt19937_64 source;
  std::vector<std::vector<size_t>> candidates;  // indices into rules: each line, then each pair
  size_t next = 0;
  Model model;
  std::unique_ptr<Proof> proof;
  std::vector<size_t> trying;
  long nodes = 0;
  double spent = 0;
  bool done = false;
  std::vector<int> lines;

  void Blame() {
    for (size_t k : trying) lines.push_back(rules[k].line);
    done = true;
  }
};

Culprit::Culprit(const std::vector<Rule>& rules, const std::vector<std::string>& roster, const seats::Grid& grid,
                 const Chart* previous, uint64_t seed)
    : parts_(new Parts) {
  Parts& p = *parts_;
  p.rules = rules;
  p.roster = roster;
  p.grid = grid;
  p.hasPrevious = previous != nullptr;
  if (previous != nullptr) p.previous = *previous;
  p.source.seed(seed);
  // 男女 never makes a file impossible (students may sit off the pattern), so it is never blamed.
  std::vector<size_t> lines;
  for (size_t k = 0; k < rules.size(); ++k) {
    if (rules[k].kind != Kind::Mixed) lines.push_back(k);
  }
  for (size_t k : lines) p.candidates.push_back({k});
  for (size_t a = 0; a < lines.size(); ++a) {
    for (size_t b = a + 1; b < lines.size(); ++b) p.candidates.push_back({lines[a], lines[b]});
  }
}

Culprit::~Culprit() = default;

const std::vector<int>& Culprit::Lines() const { return parts_->lines; }

bool Culprit::Step(double seconds) {
  Parts& p = *parts_;
  const auto start = Clock::now();
  auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  while (!p.done) {
    if (!p.proof) {
      if (p.next >= p.candidates.size()) {
        p.done = true;
        break;
      }
      p.trying = p.candidates[p.next++];
      std::vector<Rule> chosen;
      for (size_t k : p.trying) chosen.push_back(p.rules[k]);
      Problem problem;
      if (!Check(chosen, p.roster, p.grid, p.hasPrevious ? &p.previous : nullptr, &p.model, &problem)) {
        p.Blame();
        break;
      }
      p.proof = std::make_unique<Proof>(p.model, p.source);
      p.nodes = 0;
    }
    const Proof::State state = p.proof->Run(kSlice);
    p.nodes += kSlice;
    if (state == Proof::Exhausted) {
      p.Blame();
      break;
    }
    if (state == Proof::Found || p.nodes >= kNodes) p.proof.reset();
    if (since() >= seconds) break;
  }
  p.spent += since();
  if (p.spent >= kSeconds) p.done = true;
  return p.done;
}

}  // namespace rules
