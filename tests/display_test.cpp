// Message banner life and drawing, and the mode guide.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "progress/progress.h"
#include "show/show.h"
#include "support/headless.h"

namespace {

using testsupport::Blue;
using testsupport::Green;
using testsupport::Near;
using testsupport::Probe;
using testsupport::Red;

// An update looks at the life before lowering it. Starting from 100, the hundredth update brings
// it to 0 with the text still there, and the next one empties the text.
TEST(Banner, LivesOneTickPerLifeThenEmpties) {
  display::ViewingM(100, "saved");
  // The tick that set it counts down too; the text goes at the update that finds the life at 0.
  for (int tick = 1; tick <= 100; ++tick) {
    display::ViewingMessageUpdate();
    ASSERT_EQ(display::viewMessage, "saved") << "tick " << tick;
  }
  display::ViewingMessageUpdate();
  EXPECT_EQ(display::viewMessage, "");
  // A further update with no message must leave the life at 0, not push it below.
  display::ViewingMessageUpdate();
  EXPECT_EQ(display::viewingMessageLife, 0);
}

TEST(Banner, ReLifeEmptiesAtTheNextTick) {
  display::ViewingM(100, "saved");
  display::ViewingMessageUpdate();
  // One update has left 99 ticks. This call cuts them short but does not touch the text itself,
  // which waits for the next update.
  display::ViewingMessageReLife();
  EXPECT_EQ(display::viewMessage, "saved");
  display::ViewingMessageUpdate();
  EXPECT_EQ(display::viewMessage, "");
}

class BannerDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartHeadlessWithFonts();
    testsupport::BeginFrame();
    show::ShowPathStd(platform::Screen(), show::BoxPath(0, 640, 0, 480), true, 0, 0x808080, 1, false);
  }
};

// The band covers rows 235 to 264, both included, and an empty message draws none of it. The probe
// at x 600 stays clear of the short text.
TEST_F(BannerDrawn, BandOnlyWithAMessage) {
  struct Case {
    const char* message;
    int y;
    uint32_t want;
  };
  const Case cases[] = {
      {"", 250, 0x808080},         {"", 236, 0x808080},         {"saved", 250, 0x1a1a1a},
      {"saved", 235, 0x1a1a1a},    {"saved", 264, 0x1a1a1a},    {"saved", 234, 0x808080},
      {"saved", 265, 0x808080},
  };
  for (const Case& c : cases) {
    // The fixture ran once already, but each case needs a fresh grey frame, or the band of the
    // case before would still show.
    SetUp();
    display::ViewingM(100, c.message);
    display::MessageShow(platform::Screen(), 640, 480);
    EXPECT_TRUE(Near(Probe(600, c.y), c.want)) << '"' << c.message << "\" y " << c.y << std::hex << " "
                                               << Probe(600, c.y);
  }
}

// Over the three cases each mode is seen both on and off, and every flag is set each time because
// they are globals.
TEST_F(BannerDrawn, GuideNameWhiteStateInTheModeColour) {
  struct Case {
    bool autoMode, speedUp, mute;
  };
  const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, false}};
  for (const Case& c : cases) {
    SetUp();
    // The text is judged by its brightest pixel, so the grey ground is covered with black.
    show::ShowPathStd(platform::Screen(), show::BoxPath(0, 640, 0, 480), true, 0, 0x000000, 1, false);
    progress::AutoMode = c.autoMode;
    progress::SpeedUp = c.speedUp;
    progress::MuteMode = c.mute;
    display::AllModeGuid(platform::Screen());
    // Lines at y 0, 15, 30; the names are 3 to 5 characters of 12 px, the state starts after them.
    const struct {
      int y, nameEnd, stateStart;
      bool on;
    } lines[] = {{0, 36, 50, c.autoMode}, {15, 60, 74, c.speedUp}, {30, 48, 62, c.mute}};
    // At 12 px a character the names end at 36, 60 and 48, and each state is searched from 14 px
    // further on, so the white name cannot be taken for the state. The scan stops after 14 rows,
    // short of the next line at 15.
    for (const auto& l : lines) {
      EXPECT_TRUE(Near(testsupport::Brightest(0, l.nameEnd, l.y, l.y + 14), 0xffffff, 8)) << "name of line at " << l.y;
      const uint32_t state = testsupport::Brightest(l.stateStart, l.stateStart + 150, l.y, l.y + 14);
      EXPECT_TRUE(Near(state, l.on ? 0xffff00 : 0xcecece, 8)) << "line at " << l.y << std::hex << " " << state;
    }
  }
}

}  // namespace
