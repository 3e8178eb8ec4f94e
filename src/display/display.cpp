/*
 * Keeps one banner text with a countdown and draws it, together with three lines telling whether
 * auto, fast and mute are on. ViewingM sets the text and its life, ViewingMessageUpdate ages them
 * once per tick, and the drawing functions only read this state. MessageBand looks at the text
 * alone, so the banner lasts until the text is cleared, not until the life reaches 0.
 */
#include "display/display.h"

#include <utility>

#include "fontctrl/fontctrl.h"
#include "progress/progress.h"

namespace display {

std::string viewMessage;
int viewingMessageLife = 0;

void ViewingM(int life, std::string message) {
  viewMessage = std::move(message);
  viewingMessageLife = life;
}

// The text goes one tick after the life runs out: with a life of 2, the first two calls count down
// to 0 and the third clears it.
void ViewingMessageUpdate() {
  if (viewingMessageLife <= 0) {
    viewMessage.clear();
  } else {
    viewingMessageLife -= 1;
  }
}

void ViewingMessageReLife() { viewingMessageLife = 0; }

void MessageBand(show::Image* screen, int gx, int gy) {
  if (viewMessage.empty()) return;
  show::ShowPathStd(screen, show::BoxPath(0, gx, gy / 2 - 5, gy / 2 + 25), true, 0, 0x000000, 0.8, false);
  show::PrintShowOrg(screen, viewMessage, fontctrl::SubF, 0, gy / 2, 25);
}

void MessageShow(show::Image* screen, int gx, int gy) {
  MessageBand(screen, gx, gy);
  AllModeGuid(screen);
}

void AllModeGuid(show::Image* screen) {
  modeGuide(screen, 0, 0, "オート", progress::AutoMode, "F1キー");
  modeGuide(screen, 0, 15, "演出早送り", progress::SpeedUp, "F2キー");
  modeGuide(screen, 0, 30, "ミュート", progress::MuteMode, "F3キー");
}

void modeGuide(show::Image* screen, double x, double y, std::string_view modeName, bool on,
               std::string_view keyName) {
  const int64_t color = on ? 0xffff00 : 0xcecece;
  const std::string_view word = on ? "ON" : "OFF";
  std::string line;
  line.append(modeName).append("：").append(word).append("(").append(keyName).append("で切り替え)");
  show::PrintShowStd(screen, line, fontctrl::SubF2, x, y, 0, color, 1);
  // The name and its colon again in white over the start of the line, so only the state and the
  // key hint carry the colour.
  std::string name(modeName);
  name.append("：");
  show::PrintShowStd(screen, name, fontctrl::SubF2, x, y, 0, 0xffffff, 1);
}

}  // namespace display
