#pragma once
// Seating rules kept beside a roster: data/<name>.rules next to data/<name>.txt or .csv.
// The draw stays a lottery: among all the arrangements that keep every rule, each is equally likely.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loadnames/loadnames.h"
#include "outputf/outputf.h"
#include "seats/seats.h"

namespace rules {

enum class Kind { Front, Back, Apart, Fixed, NewSeat, NewNeighbours, Mixed, Area, Together };

// Mixed: how the desks are coloured for boys and girls.
enum class Pattern { Checker, Columns, Side };

// Part of a set of desks: columns lo..hi, rows lo..hi (counted from 0, rows from the teacher's
// desk), or the one desk (row lo, column hi).
struct Span {
  enum What { Columns, Rows, Desk } what = Columns;
  int lo = 0, hi = 0;
};

// One line of the rules file.
struct Rule {
  Kind kind = Kind::Apart;
  int line = 0;                    // counted from 1
  std::vector<std::string> names;  // the students it names, each once
  int rows = 2;                    // Front, Back: how many rows from the front or the back
  std::vector<seats::Seat> desks;  // Fixed: the (row, column) of names[k], counted from 0
  int reach = 1;                   // Apart: no two of them this many desks or fewer apart
  Pattern pattern = Pattern::Checker;  // Mixed
  bool side = true;                // Together: side by side (隣) or any neighbour (近く)
  std::vector<Span> area;          // Area: the desks its students sit at (a union)
  std::string set;                 // Area: the name of the set the file gave them, if any
};

// Why the rules cannot be kept: the line (0 when no single line is to blame), a second line when
// the two conflict, and a plain Japanese sentence for the teacher.
struct Problem {
  int line = 0;
  std::string text;
  int other = 0;
};

// Reads the rules file's text (UTF-8; Apply decodes a Shift_JIS file first). False with the first problem when a line is not a rule.
bool Parse(std::string_view text, std::vector<Rule>* rules, Problem* problem);

// A saved chart as the chart files read back (outputf::ReadChart).
using Chart = outputf::Chart;
// The highest-numbered "<n>_output.csv" of `folder` that holds at least half of the roster's
// names. False when there is none.
bool FindPreviousChart(const std::string& folder, const std::vector<std::string>& roster, Chart* chart,
                       std::string* path);

// Two students kept apart: no closer than reach + 1 desks (counted in steps, diagonals included).
struct Pair {
  int a = 0, b = 0, reach = 1;
  auto operator<=>(const Pair&) const = default;
};
// Two students kept together: side by side in one row, or at any neighbouring desk.
struct Close {
  int a = 0, b = 0;
  bool side = true;
  auto operator<=>(const Close&) const = default;
};

// The rules as conditions on one arrangement of this roster on these free desks.
struct Model {
  int students = 0;
  std::vector<seats::Seat> desks;          // the free desks, front row first, each row from the left
  std::vector<bool> mustSeat;              // per student: every student a rule names gets a desk
  std::vector<std::vector<int>> allowed;   // per must-seat student: the desks it may take, ascending
  std::vector<std::vector<int>> avoid;     // per student: desks it must not take (its old desk)
  std::vector<std::pair<int, int>> apart;  // students that must not sit at neighbouring desks
  std::vector<Pair> far;                   // students kept further apart than neighbouring desks
  std::vector<Close> together;
  // Boys and girls: 0 when the file has no such rule. sex[s] is 0 unknown, 1 boy, 2 girl.
  bool mixed = false;
  Pattern pattern = Pattern::Checker;
  std::vector<int> sex;
  // How many students at least sit on the other sex's colour: from the head counts, raised by the
  // draw (Drawing::Off) while a search proves that every rule together allows no fewer. The
  // exact draw and the chain both keep the students off the pattern to this number.
  int offPattern = 0;
  std::vector<std::string> notes;  // said on standard error: what the rules left out and why
};

// Turns the rules into a model for `roster` (indices into it) on the free desks of `grid`.
// `previous` may be null when there is no previous chart. False with the problem when the rules
// cannot all be kept for a reason that shows without drawing. `sexes` is by roster name, empty
// when the class list gives none.
bool Check(const std::vector<Rule>& rules, const std::vector<std::string>& roster, const seats::Grid& grid,
           const Chart* previous, Model* model, Problem* problem,
           const std::map<std::string, loadnames::Sex>& sexes = {});

// A name as the teacher may type it: no blanks of any width, full-width letters and digits as
// ASCII, half-width katakana as full-width.
std::string NameKey(std::string_view name);

// The colour (0 or 1) of a desk for a pattern and a colouring: which colour is the boys' and,
// for Side, where each row starts.
int Colour(Pattern pattern, seats::Seat desk, uint64_t colouring);
// The fewest students that must sit off the pattern, counted from the numbers of boys, girls and
// desks of each colour alone.
int LeastOff(const Model& model, int rows);
// How many colourings the pattern has on `rows` rows.
uint64_t Colourings(Pattern pattern, int rows);
// The students of the arrangement that sit off the pattern under that colouring (a boy on colour
// 1 or a girl on colour 0).
int OffPattern(const Model& model, const std::vector<int>& arrangement, uint64_t colouring);

// The desk index of every student, -1 for a student without a desk. Exactly min(students, desks)
// students are seated.
using Arrangement = std::vector<int>;
bool Neighbours(seats::Seat a, seats::Seat b);
bool Keeps(const Model& model, const Arrangement& arrangement);

// Rejection: exactly uniform. Chain: from a Markov chain, nearly uniform. None: proven that no
// arrangement keeps every rule. Unknown: neither found nor proven within the time.
enum class How { Rejection, Chain, None, Unknown, Working };
struct Limits {
  double rejectSeconds = 0.3;  // exact draws tried this long before the chain (0: chain at once)
  double searchSeconds = 30;   // then the search for a first seating and the proof search together this long at most
};

// A draw done a slice at a time, so the frames keep coming while it runs.
class Drawing {
 public:
  Drawing(const Model& model, std::mt19937_64& source, const Limits& limits = {});
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  // Works for about `seconds`; Working until the answer is known.
  How Step(double seconds);
  const Arrangement& Result() const;
  // With 男女: how many students sit off the pattern, the fewest that every rule together allows
  // (at least the model's offPattern; known once the answer is).
  int Off() const;

 private:
  struct State;
  State* state_;
};
How Draw(const Model& model, std::mt19937_64& source, Arrangement* out, const Limits& limits = {});

// Puts the roster and the free desks into a draw order that gives the arrangement: member[k] is
// drawn to gap[k]; desks left empty come last (they show "Ｎｉｌ"), then students without a desk.
void Present(const Model& model, const Arrangement& arrangement, std::mt19937_64& source,
             std::vector<std::string>* member, std::vector<seats::Seat>* gap);

// "data/<name>.rules" for a roster file ending in .txt or .csv, "" for any other.
std::string RulesPathFor(const std::string& rosterFile);
// For each roster file of data/: whether a rules file stands beside it.
std::vector<bool> WithRules(const std::vector<std::string>& rosterFiles);

// Called once the roster is loaded and shuffled and the free desks are shuffled. Without a rules
// file nothing happens, not even a random draw. With one, the roster and the desks are put into
// an order that keeps every rule. When the rules cannot be kept: false, the banner's text
// ("ルール 3行目: …"), the full text on standard error, and the orders left as they were.
// The sex of each student is read from loadnames::Sexes.
bool Apply(const std::string& rosterFile, std::vector<std::string>* member, const seats::Grid& grid,
           std::vector<seats::Seat>* gap, std::string* banner);

// What a change the teacher makes to the finished chart is held against: the roster's rules and
// the previous chart as they stood when the lottery started.
struct InForce {
  std::string path;  // the rules file
  std::vector<Rule> rules;
  Chart previous;
  bool hasPrevious = false;
};
// Reads them without a word on standard error (Apply has said what there is to say). False, with
// nothing in force, without a rules file or rules.
bool ReadInForce(const std::string& rosterFile, const std::vector<std::string>& roster, InForce* out);
// "3行目: 「山田」が前から2行の席にいません": one line for each rule `seating` does not keep
// ("" or "Ｎｉｌ" where nobody sits). `previous` may be null.
std::vector<std::string> Broken(const std::vector<Rule>& rules, const Chart& seating, const Chart* previous);

// Apply a slice at a time, so the window keeps drawing while a hard set of rules is drawn.
class Applying {
 public:
  // Reads and checks the rules; the drawing starts with the first Step.
  Applying(const std::string& rosterFile, const std::vector<std::string>& member, const seats::Grid& grid);
  ~Applying();
  Applying(const Applying&) = delete;
  Applying& operator=(const Applying&) = delete;
  enum Outcome { Done, Refused, Working };
  // Works for about `seconds`. Done: the orders keep every rule (or there is no rules file).
  // Refused: the banner's text, with the orders left as they were.
  Outcome Step(double seconds, std::vector<std::string>* member, std::vector<seats::Seat>* gap, std::string* banner);

 private:
  struct State;
  State* state_;
};

}  // namespace rules
