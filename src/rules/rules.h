#pragma once
// Seating rules kept beside a roster: data/<name>.rules next to data/<name>.txt or .csv.
// The draw stays a lottery: among all the arrangements that keep every rule, each is equally likely.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "seats/seats.h"

namespace rules {

enum class Kind { Front, Back, Apart, Fixed, NewSeat, NewNeighbours };

// One line of the rules file.
struct Rule {
  Kind kind = Kind::Apart;
  int line = 0;                    // counted from 1
  std::vector<std::string> names;  // the students it names, each once
  int rows = 2;                    // Front, Back: how many rows from the front or the back
  std::vector<seats::Seat> desks;  // Fixed: the (row, column) of names[k], counted from 0
};

// Why the rules cannot be kept: the line (0 when no single line is to blame) and a plain
// Japanese sentence for the teacher.
struct Problem {
  int line = 0;
  std::string text;
};

// Reads the rules file's text (UTF-8; Apply decodes a Shift_JIS file first). False with the first problem when a line is not a rule.
bool Parse(std::string_view text, std::vector<Rule>* rules, Problem* problem);

// A saved chart: one row per row of desks, one name per desk ("" where nobody sits).
using Chart = std::vector<std::vector<std::string>>;
// Reads a chart as corvale writes it: byte-order mark, a leading empty field on every line, " "
// for a desk without a student, "Ｎｉｌ" for a desk past the roster, quoted fields.
Chart ReadChart(std::string_view bytes);
// The highest-numbered "<n>_output.csv" of `folder` that holds at least half of the roster's
// names. False when there is none.
bool FindPreviousChart(const std::string& folder, const std::vector<std::string>& roster, Chart* chart,
                       std::string* path);

// The rules as conditions on one arrangement of this roster on these free desks.
struct Model {
  int students = 0;
  std::vector<seats::Seat> desks;          // the free desks, front row first, each row from the left
  std::vector<bool> mustSeat;              // per student: a front, back or fixed student always gets a desk
  std::vector<std::vector<int>> allowed;   // per must-seat student: the desks it may take, ascending
  std::vector<std::vector<int>> avoid;     // per student: desks it must not take
  std::vector<std::pair<int, int>> apart;  // students that must not sit at neighbouring desks
};

// Turns the rules into a model for `roster` (indices into it) on the free desks of `grid`.
// `previous` may be null when there is no previous chart. False with the problem when the rules
// cannot all be kept for a reason that shows without drawing.
bool Check(const std::vector<Rule>& rules, const std::vector<std::string>& roster, const seats::Grid& grid,
           const Chart* previous, Model* model, Problem* problem);

// The desk index of every student, -1 for a student without a desk. Exactly min(students, desks)
// students are seated.
using Arrangement = std::vector<int>;
bool Neighbours(seats::Seat a, seats::Seat b);
bool Keeps(const Model& model, const Arrangement& arrangement);

enum class How { Rejection, Search, None };
struct Limits {
  double rejectSeconds = 1.0;  // uniform draws tried this long before searching (0: search at once)
  double searchSeconds = 3.0;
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

}  // namespace rules
