#pragma once
// The finished seating chart as a printable document: two A4 landscape pages, the chart as the
// class sees it on the projector and the same chart turned half round for the teacher at the
// front.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace chartpdf {

using Grid = std::vector<std::vector<int64_t>>;

// A4 landscape, in points.
inline constexpr double PageW = 841.89;
inline constexpr double PageH = 595.28;

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// Where one page puts things, in points from the page's top left.
struct PageLayout {
  Rect teacherDesk;
  std::vector<std::vector<Rect>> desks;  // [row][column]: the box of that cell's desk
  std::vector<Rect> columnNumbers;       // [column]: where its number is centred
  std::vector<Rect> rowNumbers;          // [row]
};

// The page for a grid of `rows` x `columns`, seen from the students (the teacher's desk at the
// top, row 0 under it) or, with fromTeacher, turned half round (the teacher's desk at the bottom,
// the first column on the right). The grid keeps the screen's proportions.
PageLayout LayOut(int rows, int columns, bool fromTeacher);

// The texts that head both pages.
inline constexpr const char* kStudentsTitle = "生徒から見た座席表";
inline constexpr const char* kTeacherTitle = "教卓から見た座席表";
inline constexpr const char* kTeacherDesk = "きょうたく";

// The one size the chart's names are printed at, from the largest size at which each fits its
// desk: the size at which at least nine names in ten fit, `largest` without names. A name that
// does not fit at it is printed at its own, smaller size.
double CommonNameSize(std::vector<double> fits, double largest);

// Renders the chart into *pdf: each desk with the name `shiftString` gives for its code, a desk
// left free or given "Ｎｉｌ" as an empty box, a cell without a desk blank; the names in one size
// (CommonNameSize). `rosterName` and `when` (the date and time) head both pages with the title.
bool RenderChart(const Grid& grid, const std::function<std::string(int64_t)>& shiftString,
                 const std::string& rosterName, const std::string& when, std::string* pdf, std::string* error);

}  // namespace chartpdf
