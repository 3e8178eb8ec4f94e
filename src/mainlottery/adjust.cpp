// The teacher's last word on the finished chart: a desk picked by a click or tap trades its
// student with the next desk clicked, every trade can be taken back and redone, and a chart that
// differs from the one last saved can be saved again.
#include <utility>
#include <vector>

#include "input/getkey/getkey.h"
#include "input/sameinp/sameinp.h"
#include "mainlottery/mainlottery.h"
#include "platform/base/fatal.h"
#include "platform/window/input.h"
#include "progress/progress.h"
#include "rules/rules.h"

namespace mainlottery {

namespace {

constexpr seats::Seat kNone = {-1, -1};
constexpr int kSlideTicks = 18;  // 0.3 s: long enough to follow, short enough not to wait for

// The trades made, in order; those from `undone` on have been taken back and can be redone.
std::vector<std::pair<seats::Seat, seats::Seat>> trades;
size_t undone = 0;

// The chart as last saved in this game; empty before the first save.
seats::Grid lastSaved;
bool showsSaved = false;

rules::InForce inForce;
bool rulesInForce = false;

// The press that finished the draw may fall in the chart's first tick: only a press that starts
// on the finished chart picks a desk.
bool justFinished = true;
int jstUndo = 0, jstRedo = 0, jstEscape = 0;

rules::Chart seatingNow() {
  rules::Chart chart;
  for (const auto& row : *seats::ClassSeat) {
    auto& names = chart.emplace_back();
    for (int64_t code : row) names.push_back(code >= 0 ? seats::TeamString(code) : "");
  }
  return chart;
}

// Only the teacher learns what a trade breaks: standard error, the browser's console.
void tellBrokenRules(const std::vector<std::string>& before) {
  const rules::Chart* previous = inForce.hasPrevious ? &inForce.previous : nullptr;
  for (const std::string& broken : rules::Broken(inForce.rules, seatingNow(), previous)) {
    bool already = false;
    for (const std::string& b : before) already |= b == broken;
    if (!already) platform::LogError(inForce.path + " " + broken + "（入れ替えで守られなくなりました）");
  }
}

void trade(std::pair<seats::Seat, seats::Seat> desks) {
  std::vector<std::string> before;
  if (rulesInForce) {
    before = rules::Broken(inForce.rules, seatingNow(), inForce.hasPrevious ? &inForce.previous : nullptr);
  }
  seats::Swap(desks.first, desks.second);
  // Fast mode skips the glide as it skips the reveals.
  seats::Slide(desks.first, desks.second, progress::SpeedUp ? 0 : kSlideTicks);
  seats::Picked = kNone;
  playEvery("select");
  if (rulesInForce) tellBrokenRules(before);
}

// Saving is spent once the chart on screen is saved, and open again once it differs.
void followSaved() {
  const bool same = !lastSaved.empty() && *seats::ClassSeat == lastSaved;
  if (same == showsSaved) return;
  showsSaved = same;
  if (same) {
    progress::OffCounter(progress::SaveFlagCounter);
  } else {
    // Enter may still be held from the last save: the next save needs a new press.
    progress::ClearCounter(progress::SaveFlagCounter);
  }
}

}  // namespace

void adjustBegin(const std::string& rosterFile) {
  trades.clear();
  undone = 0;
  lastSaved.clear();
  showsSaved = false;
  justFinished = true;
  adjustEnd();
  rulesInForce = rules::ReadInForce(rosterFile, member, &inForce);
}

void adjustEnd() {
  seats::Picked = kNone;
  seats::Slide(kNone, kNone, 0);
}

bool adjustPicking() { return seats::Picked != kNone; }

void adjustUpdate(Data& d) {
  if (d.Room != quota) return;
  seats::SlideTick();

  const sameinp::Pointer& mouse = sameinp::Mouse();
  const bool press = mouse.pressed && !justFinished;
  justFinished = false;
  const bool ctrl = platform::KeyHeld(platform::KeyCtrl), shift = platform::KeyHeld(platform::KeyShift);
  const bool z = platform::KeyHeld(platform::KeyZ), y = platform::KeyHeld(platform::KeyY);
  const bool undo = getkey::JstBool((ctrl && z && !shift) || platform::KeyHeld(platform::KeyUndo), jstUndo);
  const bool redo = getkey::JstBool((ctrl && (y || (shift && z))) || platform::KeyHeld(platform::KeyRedo), jstRedo);
  if (getkey::JstBool(platform::KeyHeld(platform::KeyEscape), jstEscape)) seats::Picked = kNone;

  if (undo && undone > 0) {
    --undone;
    trade(trades[undone]);
  } else if (redo && undone < trades.size()) {
    trade(trades[undone]);
    ++undone;
  }

  if (press) {
    const seats::Seat at = seats::DeskAt(mouse.x, mouse.y);
    if (at == kNone || at == seats::Picked) {
      seats::Picked = kNone;
    } else if (seats::Picked == kNone) {
      seats::Picked = at;
      playEvery("select");
    } else {
      trades.resize(undone);
      trades.emplace_back(seats::Picked, at);
      undone = trades.size();
      trade(trades.back());
    }
  }
  followSaved();
}

void adjustSaved() {
  lastSaved = *seats::ClassSeat;
  showsSaved = true;
}

}  // namespace mainlottery
