#pragma once
// The roster file list: one row per file of `data` and a last row "もどる" (back). The chosen row
// stays on a red bar in the middle of the screen and the list scrolls around it.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "show/show.h"
#include "visualio/button/button.h"

namespace selectF {

extern std::vector<std::string> fileNames;
// Per file: a rules file stands beside it, which the row tells with a small 「ルールあり」.
extern std::vector<bool> withRules;
// Per file: how many students it holds, told as 「35人」 beside the name; -1 for a file that is no
// class list (「読めません」), and nothing is told when the count is not known.
extern std::vector<int> studentCounts;
// The chosen row: 0..n-1 a file, n the back row. Kept between openings of the list.
extern int nowChoice;
extern int jstU, jstD;  // press counters of Up and Down, counted in drawn frames
extern show::Face* fWhenShow;     // regular 15
extern show::Face* fWhenShowBig;  // heavy 30
extern show::Face* fWhenShowSmall;  // regular 12

constexpr int beforF = 4;  // click targets above the chosen row
constexpr int afterF = 5;  // and below it

extern button::Button selectFButton;
extern button::Button beforSelButton[beforF];
extern button::Button afterSelButton[afterF];

// Makes the list's faces from the regular and the heavy font.
void Finit(std::span<const uint8_t> regular, std::span<const uint8_t> heavy);
// Releases the list's faces.
void Quit();
// Offers `names`; `rules` marks those with a rules file (none when it is shorter), `counts` gives
// their students (see studentCounts). A remembered choice beyond the back row (the folder now
// holds fewer files) is brought onto the back row.
void LetSelectF(const std::vector<std::string>& names, const std::vector<bool>& rules = {},
                const std::vector<int>& counts = {});
// Once per drawn frame while the list is open: draws it, handles wheel, keys and clicks, and
// tells whether the red bar was clicked in this frame.
bool SelectingFiles(show::Image* screen, double gx, double gy);
// Moves the choice by the wheel and the Up and Down keys, wrapping at both ends; `max` is the
// number of files (the back row's index).
void ChoiceShift(int max);
// The chosen file's name and true, or "nil" and false for the back row.
std::pair<std::string, bool> SelectedNamesFiles();

}  // namespace selectF
