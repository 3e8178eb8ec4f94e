#pragma once
// The classroom: the grid of seat codes, the order in which free desks are filled, the roster in
// draw order, the geometry from cells to screen rectangles, and the drawing of it all.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/screen_map.h"
#include "show/show.h"

namespace seats {

// Seat codes; 0 and above is the roster index of the student seated there.
inline constexpr int64_t pl = -1;  // free desk, the lottery fills it
inline constexpr int64_t nn = -2;  // no desk

// The name a desk shows when its code is past the roster: on the screen, in the saved chart and
// on the printed one.
inline const std::string kNil = "Ｎｉｌ";

inline constexpr int GameX = platform::kLogicalW;
inline constexpr int GameY = platform::kLogicalH;

// Rows from the front (row 0) to the back, each row from the left.
using Grid = std::vector<std::vector<int64_t>>;
// (row, column)
using Seat = std::pair<int, int>;

// The live grid; the caller of LoadSeatsAtHere owns it and it must outlive its use here.
extern Grid* ClassSeat;
// Free desks in the order they will be filled.
extern std::vector<Seat> Gap;
// The roster in draw order: a list owned by the caller of LoadMember, shuffled in place.
extern std::vector<std::string>* member;

extern int sekinum;  // desks filled since the last InitGetSeat, the Gap index of the next one
extern int XnumMx, YnumMx;
extern int xsize, ysize;
extern double colsize;

// The fading highlight of the desk filled last.
extern int brX, brY, brT;
extern bool brBol;

extern show::Face* mainF;

void Finit(std::span<const uint8_t> regularFont);
// Releases the face and the classroom's picture.
void Quit();
void LoadSeatsAtHere(Grid& grid);
// Rebuilds and shuffles Gap and recomputes the cell geometry; sekinum goes back to 0.
void InitGetSeat();
// Points member at an empty list of this module's own; the caller's list stays as it is.
void ResetMember();
void LoadMember(std::vector<std::string>& names);
void NameShuffle();
void SetSeatMember(int64_t memNum);
std::string TeamString(int64_t number);
bool Fin(int64_t NumberOfMenberMentioned);
// (row, column) of the cell strictly containing the point, or (-1, -1).
Seat PointSeats(int x, int y);
int64_t YcolorSet(int y);
void LetBright(Seat at);
// A cell's top-left corner on the screen, and where the name in it starts.
int CellLeft(int column);
int CellTop(int row);
void NameOrigin(Seat at, const std::string& name, double* x, double* y);

// The finished chart's hand changes (pick.cpp).
// The desk under (x, y): its (row, column), or (-1, -1) outside the grid or where no desk stands.
Seat DeskAt(int x, int y);
// Two desks trade their codes: two students trade desks, or a student and "Ｎｉｌ" do.
void Swap(Seat a, Seat b);
// The desk outlined as picked, (-1, -1) for none.
extern Seat Picked;
// The names of a and b, already swapped, glide from each other's desk to their own over `ticks`
// update ticks; 0 ends any slide at once.
void Slide(Seat a, Seat b, int ticks);
void SlideTick();
bool Sliding();
// Whether a sliding name stands in for the one the classroom picture would draw at this desk.
bool NameHidden(int row, int column);
// The sliding names and the picked desk's outline, over the classroom picture.
void DrawAdjustments(show::Image* screen);

// Draws the teacher's desk and every cell (with the highlight) through a cached picture.
void ShowClass(show::Image* screen);
// The teacher's desk and every cell drawn straight onto `target`: the picture ShowClass caches.
void DrawClassPicture(show::Image* target);

}  // namespace seats
