#pragma once
// The flow controller: the one Data record, the frame skeleton and the three rooms
// (title, edit, draw) that sequence the whole lottery.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/screen_map.h"
#include "seats/seats.h"
#include "show/show.h"
#include "visualio/button/button.h"

namespace mainlottery {

constexpr int GameX = platform::kLogicalW;
constexpr int GameY = platform::kLogicalH;

enum Room : int { first = 0, reserve = 1, quota = 2 };
constexpr int openningInit = 100;

struct Data {
  int roop = 0;            // frames drawn so far; the fire's time
  int Room = first;
  bool Fsenntaku = false;  // edit room: the roster list is shown instead of the grid editor
  int openning = 0;        // update ticks left for the opening credit

  void OpenningInit();
  // One update tick; never fails.
  void UpdateL();
  // One drawn frame, onto a screen cleared to black.
  void DrawL(show::Image* screen);
};

// Shared by the rooms.
extern std::vector<std::string> member;  // the roster; the seat grid shuffles it in place
extern std::string rosterName;           // the roster file's name without its extension
extern seats::Grid classSeat;            // the default grid, handed to the seat grid at start
extern show::Image* mainLogo;
extern int nowMenber;  // next roster index to draw = desks assigned in this game
extern bool allmemberShow;
extern int runSpeedUp;
extern bool cantClick;  // the input lock the phase banners set
extern bool rulesRefused;  // a banner over the rooms: why a roster or its rules cannot be used, or a roster added

extern button::Button startButton, upButton, dnButton, ltButton, rtButton, nextButton, gachaButton,
    gachaAllButton, saveButton, restartButton;
extern int jstMain, jstF1, jstF2, jstF3, jstUp, jstDn, jstLt, jstRt;

// The title logo, in the folder the program is started in.
inline constexpr char kLogoFile[] = "tovalo_app_logo.png";

// Module start-up: the buttons, the title logo (fatal when missing), the default grid.
void Init();
// Releases the logo.
void Quit();

// Plays a sound and re-arms it at once, so it sounds on every such event.
void playEvery(const char* code);

// Title room.
void titleRoom(Data& d, show::Image* screen);
void openningShow(show::Image* screen);
void mustFirst();

// Edit room.
void editRoomUpdate(Data& d);
void editRoomDraw(Data& d, show::Image* screen);
void depictDirKey(button::Button& key, show::Image* screen, float x, float y, float w, float h, int direction);
void triD(show::Image* screen, float x, float y, float h, float w, int direction, int64_t color);

// How many students each roster file of data/ holds, -1 for one that is no class list.
std::vector<int> studentCounts(const std::vector<std::string>& files);
// Copies the files dropped onto the window into data/, saying so in the banner.
void takeDroppedRosters(Data& d);

// The lottery room (the draw room of the README, where the students are drawn one by one;
// lotteryRoomDraw paints it, as every room's ...Draw does) and the finished chart.
void lotteryRoomUpdate(Data& d);
void lotteryRoomDraw(Data& d, show::Image* screen);
void finishedChart(Data& d);

// The teacher's changes to the finished chart (adjust.cpp).
// A new lottery of this roster file: no trades, nothing saved, the seating rules it is held to.
void adjustBegin(const std::string& rosterFile);
// Leaving the chart: no pick, no glide.
void adjustEnd();
// One tick on the finished chart: picks, trades, undo and redo, and whether saving is open.
void adjustUpdate(Data& d);
// The chart on screen has just been saved.
void adjustSaved();
bool adjustPicking();

}  // namespace mainlottery
