// Input flags, press edges, long presses and the mode toggles.
#include <gtest/gtest.h>

#include <vector>

#include "input/getkey/getkey.h"
#include "input/getmus/getmus.h"
#include "input/sameinp/sameinp.h"
#include "platform/input.h"
#include "progress/progress.h"

namespace {

using getkey::JstBool;

// One update tick's input sampling with the lock as the frame loop applies it.
void Tick(bool cantClick) {
  sameinp::MouseInput();
  getkey::KeyInput();
  getkey::SetInputable(!cantClick);
  if (cantClick) sameinp::MouseInvalid();
}

TEST(JstBool, EdgeOnFirstCallOfEachPress) {
  struct Case {
    const char* what;
    std::vector<bool> levels;
    std::vector<bool> edges;
  };
  const Case cases[] = {
      {"held ten ticks", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"released one tick and pressed again", {1, 1, 0, 1, 1}, {1, 0, 0, 1, 0}},
      {"idle, then a press", {0, 0, 1, 1, 0}, {0, 0, 1, 0, 0}},
      {"one-tick taps", {1, 0, 1, 0, 1}, {1, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    int counter = 0;
    for (size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(JstBool(c.levels[i], counter), c.edges[i]) << c.what << ", call " << i;
    }
  }
}

TEST(JstBool, SharedCounterGivesTheEdgeToTheFirstSiteOnly) {
  int shared = 0;
  EXPECT_TRUE(JstBool(true, shared));
  EXPECT_FALSE(JstBool(true, shared));  // second site, same tick
  // Next tick, still held: neither site gets it again.
  EXPECT_FALSE(JstBool(true, shared));
  EXPECT_FALSE(JstBool(true, shared));
}

TEST(KeyInput, LevelsAndTheGate) {
  platform::InputState& in = platform::Input();
  in = {};
  in.keys[platform::KeyEnter] = true;
  in.keys[platform::KeyUp] = true;
  in.keys[platform::KeyW] = true;  // with the arrow: still one level
  in.keys[platform::KeyD] = true;
  in.keys[platform::KeyF2] = true;
  getkey::KeyInput();
  EXPECT_TRUE(getkey::Decide);
  EXPECT_TRUE(getkey::Direction[getkey::UP]);
  EXPECT_FALSE(getkey::Direction[getkey::DOWN]);
  EXPECT_FALSE(getkey::Direction[getkey::LEFT]);
  EXPECT_TRUE(getkey::Direction[getkey::RIGHT]);
  EXPECT_FALSE(getkey::F1);
  EXPECT_TRUE(getkey::F2);
  EXPECT_FALSE(getkey::F3);

  getkey::SetInputable(false);
  getkey::KeyInput();
  EXPECT_FALSE(getkey::Decide);
  for (bool d : getkey::Direction) EXPECT_FALSE(d);
  EXPECT_FALSE(getkey::F2);
}

TEST(KeyInput, LockReachesKeysNextTickAndAHeldKeyPressesAfreshAfterIt) {
  platform::Input() = {};
  platform::Input().keys[platform::KeyEnter] = true;
  int jst = 0;
  // cantClick per tick; the gate set in a tick masks the keys from the next tick on.
  const bool lock[] = {false, true, true, true, false, false, false};
  const bool decide[] = {true, true, false, false, false, true, true};
  const bool edge[] = {true, false, false, false, false, true, false};
  for (int i = 0; i < 7; ++i) {
    Tick(lock[i]);
    EXPECT_EQ(getkey::Decide, decide[i]) << "tick " << i;
    EXPECT_EQ(JstBool(getkey::Decide, jst), edge[i]) << "tick " << i;
  }
}

TEST(SameInp, LockHidesTheClickAndAHeldButtonGivesNoEdgeAfterIt) {
  platform::InputState& in = platform::Input();
  in = {};
  in.mouseX = 100;
  in.mouseY = 200;
  in.wheelY = 1;
  in.mouseL = true;
  Tick(true);
  EXPECT_FALSE(sameinp::SameMouseL);
  EXPECT_FALSE(getmus::MouseL);
  // Position and wheel stay as polled.
  EXPECT_EQ(getmus::MouseX, 100);
  EXPECT_EQ(getmus::MouseY, 200);
  EXPECT_EQ(getmus::WheelY, 1);

  in.wheelY = 0;
  Tick(false);  // still held as the lock ends
  EXPECT_TRUE(getmus::MouseL);
  EXPECT_FALSE(sameinp::SameMouseL);
  EXPECT_EQ(getmus::WheelY, 0);

  in.mouseL = false;
  Tick(false);
  in.mouseL = true;
  Tick(false);
  EXPECT_TRUE(sameinp::SameMouseL);
  Tick(false);
  EXPECT_FALSE(sameinp::SameMouseL);
}

TEST(LongPush, FiresOnceOnTheHundredthHeldTick) {
  using progress::SaveFlagCounter;
  // Released on the 99th tick: the count starts again.
  for (int i = 0; i < 99; ++i) EXPECT_FALSE(progress::LongPush(SaveFlagCounter, true, 100));
  EXPECT_FALSE(progress::LongPush(SaveFlagCounter, false, 100));
  EXPECT_TRUE(progress::NotYetCounter(SaveFlagCounter));

  int fired = 0;
  for (int i = 1; i <= 5000; ++i) {
    if (progress::LongPush(SaveFlagCounter, true, 100)) {
      ++fired;
      EXPECT_EQ(i, 100);
    }
  }
  EXPECT_EQ(fired, 1);
  // Past the threshold a release does not re-arm it.
  EXPECT_FALSE(progress::LongPush(SaveFlagCounter, false, 100));
  EXPECT_FALSE(progress::NotYetCounter(SaveFlagCounter));
}

TEST(LongPush, SpentCounterStaysSpentUntilReset) {
  using progress::NextFlagCounter;
  progress::OffCounter(NextFlagCounter);
  const int64_t spent = progress::CounterValue(NextFlagCounter);
  EXPECT_EQ(spent, 0x7FFFFFFFFFFFFFFE);
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(progress::LongPush(NextFlagCounter, true, 100));
  EXPECT_FALSE(progress::LongPush(NextFlagCounter, false, 100));
  EXPECT_EQ(progress::CounterValue(NextFlagCounter), spent);
  EXPECT_FALSE(progress::NotYetCounter(NextFlagCounter));
  // The other counter is untouched.
  EXPECT_TRUE(progress::NotYetCounter(progress::SaveFlagCounter));

  progress::ResetCounters();
  EXPECT_TRUE(progress::NotYetCounter(NextFlagCounter));
  bool fired = false;
  for (int i = 0; i < 100; ++i) fired = progress::LongPush(NextFlagCounter, true, 100);
  EXPECT_TRUE(fired);
}

TEST(ModeShift, EachTrueFlagTogglesItsMode) {
  struct Step {
    bool f1, f2, f3;
    bool autoMode, speedUp, mute;
  };
  const Step steps[] = {
      {true, false, false, true, false, false},
      {true, true, false, false, true, false},
      {false, false, false, false, true, false},
      {false, true, true, false, false, true},
      {true, true, true, true, true, false},
  };
  for (const Step& s : steps) {
    progress::ModeShift(s.f1, s.f2, s.f3);
    EXPECT_EQ(progress::AutoMode, s.autoMode);
    EXPECT_EQ(progress::SpeedUp, s.speedUp);
    EXPECT_EQ(progress::MuteMode, s.mute);
  }
}

TEST(ModeShift, HoldingF1TogglesAutoOnce) {
  platform::Input() = {};
  platform::Input().keys[platform::KeyF1] = true;
  int jstF1 = 0, jstF2 = 0, jstF3 = 0;
  for (int i = 0; i < 30; ++i) {
    Tick(false);
    const bool e1 = JstBool(getkey::F1, jstF1);
    const bool e2 = JstBool(getkey::F2, jstF2);
    const bool e3 = JstBool(getkey::F3, jstF3);
    progress::ModeShift(e1, e2, e3);
  }
  EXPECT_TRUE(progress::AutoMode);
  EXPECT_FALSE(progress::SpeedUp);
  EXPECT_FALSE(progress::MuteMode);
}

}  // namespace
