#pragma once
// The one-line message banner, its life counted in update ticks, and the mode guide at the
// top-left corner.
#include <string>
#include <string_view>

#include "show/show.h"

namespace display {

extern std::string viewMessage;  // empty: no banner
extern int viewingMessageLife;   // update ticks left

// Shows `message` for `life` update ticks.
void ViewingM(int life, std::string message);
// Once at the end of every update tick: counts the life down, and empties the text once it is spent.
void ViewingMessageUpdate();
// Makes the banner vanish at the next tick.
void ViewingMessageReLife();

// The banner alone, when there is one: a dark band across the middle of the screen.
void MessageBand(show::Image* screen, int gx, int gy);
// The banner (when there is one) across the middle of the screen, then the mode guide.
void MessageShow(show::Image* screen, int gx, int gy);
// The three guide lines: auto, fast, mute.
void AllModeGuid(show::Image* screen);
void modeGuide(show::Image* screen, double x, double y, std::string_view modeName, bool on,
               std::string_view keyName);

}  // namespace display
