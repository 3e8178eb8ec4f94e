#pragma once
// The reveal of one drawn student: the name slides in, a ball falls, bounces and rests, a star
// and a flash fill the screen, and a wedge brings in the name with the desk's column and row.
// Every counter advances once per drawn frame, inside the drawing functions.
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "show/show.h"

namespace effects {

using show::Image;

// ---- Flags other modules read and write ----
extern bool Finish;     // no single reveal on screen
extern bool endEffect;  // the reveal has gone far enough for the user to go on

// ---- Reveal state ----
extern std::string charaName;
extern std::pair<int, int> charaSeat;  // (row, column)
extern int niceSeats;                  // index of the last row
extern int runName;                    // wedge frames drawn
extern bool dummyLucky;                // the one-in-five twist
extern int64_t ballColor;
extern int nameProg, ballProg, lightProg;
extern unsigned hueRunning;  // the rainbow overlay's place in the colour walk; never reset
extern int rawR, rawG, rawB;  // the colour walk behind Rainbow

// Made at start-up and never changed: the white disc and the four-pointed star.
extern Image* brightBall;
extern Image* pekaa;
extern show::Face* nameF;  // regular 60
extern show::Face* seatF;  // heavy 120

// The disc's glow: what Grad with Width 30 makes of brightBall. Computed on first use, not at
// start-up, since the first frame never shows it.
Image* BrightGlow();

// ---- Start-up ----
// Renders brightBall and pekaa. Needs the drawing layer (after show::Init).
void Init();
void Finit(std::span<const uint8_t> regular, std::span<const uint8_t> heavy);
// Releases the faces, the glow and the two images.
void Quit();

// ---- The reveal ----
void EffInit();
bool CheckEffectEnd();
void LetsLottery(std::string_view name, int row, int col, int lastRow);
inline void LetsLottery(std::string_view name, std::pair<int, int> seat, int lastRow) {
  LetsLottery(name, seat.first, seat.second, lastRow);
}
void InitBall();
void LotteryView(Image* screen, double gx, double gy, int speed);
// One frame of the name, ball and flash sequence; true once the sequence is over.
bool GoingBall(Image* screen, std::string_view text, double gx, double gy, double ground, double stopY, int speed,
               bool lucky, bool dummy, bool Dark);
void DrawBall(Image* screen, float size, float x, float y, int64_t color, bool bright);

// ---- Inside the reveal ----
float ballFall(int prog, int speed, double ground, double stopY);
void lightGet(Image* screen, int t, int speed, double gx, double gy, int64_t color);
void blackSlide(Image* screen, float x, double gx, double gy);
float mini(float number, float size);
float per(float number);
// The colour x + 1 steps after pure red; the walk state is left as it was.
int64_t rainbowFunc(int x);
// One step of (rawR, rawG, rawB); the new colour.
int64_t Rainbow();
// The colour h steps after pure red.
int64_t RainBowRun(unsigned h);
void rainbowAdd(int& r, int& g, int& b, int step);
// A point of the star's outline, t from 0 to 799.
std::pair<float, float> starPoint(float t);

}  // namespace effects
