#pragma once
// The rules for shaping the classroom in the edit room, and the two phase banners that open the
// edit room and the draw room.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "show/show.h"

namespace setup {

extern bool mousePress;     // a desk was switched by the current press of the left button
extern int editStartCount;  // frames of the edit room's banner so far
extern int lslotteryCount;  // frames of the draw room's banner so far

// Once per update tick of the edit room. `up`/`dn` remove/add the back row, `lf`/`rg` the rightmost
// column (1 to 20 of each); a fresh left click switches the desk under the cursor between `pl` and
// `nn`. `refresh` runs after every change of size, `seatsnum` maps a screen point to (row, column)
// or (-1, -1).
void SeatsEdit(std::vector<std::vector<int64_t>>& seats, int64_t pl, int64_t nn, const std::function<void()>& refresh,
               const std::function<std::pair<int, int>(int, int)>& seatsnum, bool up, bool dn, bool lf, bool rg);

// Once per drawn frame of the edit room; true while its banner shows (the first 100 frames).
// Afterwards it draws the desk hint and the grid size `sekx` x `seky`.
bool StartAndTeachEdit(show::Image* screen, double gx, double gy, int sekx, int seky);
// Once per drawn frame of the draw room; true while its banner shows (the first 100 frames).
bool LetStartLottery(show::Image* screen, double gx, double gy);
// Both banners show again from their beginning.
void InitTitleSlide();

}  // namespace setup
