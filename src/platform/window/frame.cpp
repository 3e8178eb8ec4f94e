// What every edition's loop does each time it runs, and the pointer's way to a logical pixel.
#include <algorithm>
#include <cmath>

#include "platform/gpu/gpu.h"
#include "platform/window/backend.h"
#include "platform/window/input.h"
#include "platform/window/ticks.h"

namespace platform {

void RunFrame(Game& game, TickClock& clock, double nowSeconds) {
  for (int due = clock.Due(nowSeconds); due > 0; --due) {
    PollInput();
    game.Update();
  }
  BeginFrame();
  game.Draw(Screen());
  EndFrame();
}

void PointerToLogical(double x, double y, double viewW, double viewH, InputState* input) {
  input->mouseX = input->mouseY = -10000;
  const ScreenMap& m = CurrentMap();
  const double dx = (x + 0.5) * m.deviceW / std::max(viewW, 1.0);
  const double dy = (y + 0.5) * m.deviceH / std::max(viewH, 1.0);
  double lx, ly;
  if (DeviceToLogical(m, dx, dy, &lx, &ly)) {
    input->mouseX = static_cast<int>(std::floor(lx));
    input->mouseY = static_cast<int>(std::floor(ly));
  }
}

}  // namespace platform
