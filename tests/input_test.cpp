// Input flags, press edges, long presses and the mode toggles.
#include <gtest/gtest.h>

#include <vector>

#include "input/getkey/getkey.h"
#include "input/sameinp/sameinp.h"
#include "platform/window/input.h"
#include "progress/progress.h"

namespace {

using getkey::JstBool;

// One update tick's input sampling, as the program's tick takes it, with the lock (cantClick).
void Tick(bool locked) { sameinp::TickInput(locked); }
const sameinp::Pointer& mouse = sameinp::Mouse();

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
  EXPECT_FALSE(mouse.pressed);
  EXPECT_FALSE(mouse.held);
  // Position and wheel stay as polled.
  EXPECT_EQ(mouse.x, 100);
  EXPECT_EQ(mouse.y, 200);
  EXPECT_EQ(mouse.wheelY, 1);

  in.wheelY = 0;
  Tick(false);  // still held as the lock ends
  EXPECT_TRUE(mouse.held);
  EXPECT_FALSE(mouse.pressed);
  EXPECT_EQ(mouse.wheelY, 0);

  in.mouseL = false;
  Tick(false);
  in.mouseL = true;
  Tick(false);
  EXPECT_TRUE(mouse.pressed);
  Tick(false);
  EXPECT_FALSE(mouse.pressed);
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

// Touchpads send a fraction of a step at a time: whole steps per tick, the rest carried over.
TEST(Wheel, FractionsCarryOverToTheNextTick) {
  struct Case {
    const char* what;
    std::vector<double> noted;  // wheel motion noted before each tick
    std::vector<double> steps;  // whole steps of each tick
  };
  const Case cases[] = {
      {"whole notches", {1, 0, -2}, {1, 0, -2}},
      {"ten tenths", {.1, .1, .1, .1, .1, .1, .1, .1, .1, .1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"halves", {.5, .5, .5, .5}, {0, 1, 0, 1}},
      {"two and a bit", {2.7, .3}, {2, 1}},
      {"down two and a bit", {-2.7, -.3}, {-2, -1}},
      {"back the other way", {.6, -.6, -.6, -.4}, {0, 0, 0, -1}},
      {"a quiet tick in between", {.5, 0, .5}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.noted.size(); ++i) {
      platform::NoteWheel(0, c.noted[i]);
      platform::SampleTick({});
      EXPECT_EQ(platform::Input().wheelY, c.steps[i]) << c.what << ", tick " << i;
    }
  }
}

TEST(SampleTick, AKeyOrClickBetweenTwoTicksIsHeldForOneTick) {
  platform::NoteKeyDown(platform::KeyEnter);
  platform::NoteLeftDown();
  platform::InputState polled;  // both already up again when polled
  polled.mouseX = 30;
  platform::SampleTick(polled);
  EXPECT_TRUE(platform::KeyHeld(platform::KeyEnter));
  EXPECT_TRUE(platform::Input().mouseL);
  EXPECT_EQ(platform::Input().mouseX, 30);
  platform::SampleTick(polled);
  EXPECT_FALSE(platform::KeyHeld(platform::KeyEnter));
  EXPECT_FALSE(platform::Input().mouseL);
}

// What a drawn frame sees of a level sampled by the ticks before it.
TEST(FrameLatch, EveryPressReachesTheFramesOnce) {
  struct Case {
    const char* what;
    std::vector<std::vector<bool>> ticks;  // the levels of the ticks before each frame
    std::vector<bool> seen;                // what each frame sees
    int presses;
  };
  const Case cases[] = {
      {"one tick a frame: the level itself", {{1}, {1}, {0}, {1}, {0}}, {1, 1, 0, 1, 0}, 2},
      {"a tap between two frames", {{0, 1, 0}, {0, 0, 0}}, {1, 0}, 1},
      {"released and pressed again between two frames", {{1}, {0, 1}, {1}, {1}}, {1, 0, 1, 1}, 2},
      {"two taps between two frames", {{1, 0, 1, 0}, {}, {}, {}}, {1, 0, 1, 0}, 2},
      {"frames without a tick keep the level", {{1}, {}, {}, {0}, {}}, {1, 1, 1, 0, 0}, 1},
      {"held through many ticks", {{1, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {1, 1, 0}, 1},
  };
  for (const Case& c : cases) {
    platform::FrameLatch latch;
    int counter = 0, edges = 0;
    for (size_t f = 0; f < c.ticks.size(); ++f) {
      for (bool level : c.ticks[f]) latch.Tick(level);
      const bool seen = latch.Frame();
      EXPECT_EQ(seen, c.seen[f]) << c.what << ", frame " << f;
      edges += JstBool(seen, counter);
    }
    EXPECT_EQ(edges, c.presses) << c.what;
  }
}

TEST(SameInp, AClickBetweenTwoFramesReachesTheNextFrameOnceWhereItWasMade) {
  platform::InputState& in = platform::Input();
  in = {};
  in.mouseX = 100;
  in.mouseY = 200;
  in.mouseL = true;
  Tick(false);
  in.mouseL = false;
  in.mouseX = 300;  // moved away before the frame
  Tick(false);
  in.wheelY = -1;
  Tick(false);
  in.wheelY = 0;
  EXPECT_FALSE(mouse.pressed);
  sameinp::FrameInput();
  EXPECT_TRUE(mouse.pressed);
  EXPECT_EQ(mouse.x, 100);
  EXPECT_EQ(mouse.wheelY, -1);
  sameinp::FrameInput();  // a second frame with no tick between
  EXPECT_FALSE(mouse.pressed);
  EXPECT_EQ(mouse.wheelY, 0);

  // A click the lock swallows is not kept for the frame.
  in.mouseL = true;
  Tick(true);
  in.mouseL = false;
  Tick(false);
  sameinp::FrameInput();
  EXPECT_FALSE(mouse.pressed);
}

}  // namespace
