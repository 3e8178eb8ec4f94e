// The roster list: moving the choice by wheel, keys and clicks, and what it hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/getkey/getkey.h"
#include "input/sameinp/sameinp.h"
#include "platform/window/input.h"
#include "selectF/selectF.h"
#include "show/show.h"
#include "support/headless.h"

namespace {

// The pointer as the next drawn frame sees it after two ticks: at (x, y), the wheel turned `wheel`
// steps in the second, and the left button pressed there or not.
void Point(int x, int y, double wheel, bool click) {
  platform::Input() = {};
  platform::Input().mouseX = x;
  platform::Input().mouseY = y;
  sameinp::TickInput(false);  // released first, so that a click is a new press
  platform::Input().mouseL = click;
  platform::Input().wheelY = wheel;
  sameinp::TickInput(false);
  sameinp::FrameInput();
}

std::vector<std::string> Files(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("f" + std::to_string(i) + ".txt");
  return names;
}

TEST(ChoiceShift, WheelTruncatesAndJumpsPastAnEndToTheOtherEnd) {
  struct Case {
    int start;
    double wheel;
    bool down;
    int want;
  };
  // Three files: rows 0..2, the back row is 3.
  const Case cases[] = {
      {0, 0.5, false, 0},   // less than a step
      {0, -2.7, false, 2},  // towards the user: down two
      {1, 3, false, 3},     // to -2: the back row, not a wrapped remainder
      {0, 1, false, 3},     // up from the first file
      {3, -1, false, 0},    // down from the back row
      {2, -5, false, 0},    // past the bottom: the first file
      {2, -5, true, 1},     // the wheel acts before the keys (the other way round gives 0)
  };
  for (const Case& c : cases) {
    selectF::nowChoice = c.start;
    Point(-10000, -10000, c.wheel, false);
    getkey::Direction[getkey::DOWN] = c.down;
    selectF::ChoiceShift(3);
    EXPECT_EQ(selectF::nowChoice, c.want) << "from " << c.start << " wheel " << c.wheel;
  }
}

TEST(ChoiceShift, KeysMoveOncePerPressAndWrap) {
  struct Step {
    bool up, down;
    int want;
  };
  const Step steps[] = {
      {true, false, 3},   // up from the first file: the back row
      {true, false, 3},   // held: no repeat
      {false, false, 3},  //
      {false, true, 0},   // down from the back row: the first file
      {false, false, 0},  //
      {false, true, 1},   //
      {true, false, 0},   // down released and up pressed in the same frame
  };
  selectF::nowChoice = 0;
  Point(-10000, -10000, 0, false);
  for (size_t i = 0; i < std::size(steps); ++i) {
    getkey::Direction[getkey::UP] = steps[i].up;
    getkey::Direction[getkey::DOWN] = steps[i].down;
    selectF::ChoiceShift(3);
    EXPECT_EQ(selectF::nowChoice, steps[i].want) << "frame " << i;
  }
}

TEST(SelectedNamesFiles, BackRowAndAnythingPastTheListGiveNil) {
  selectF::LetSelectF(Files(3));
  struct Case {
    int choice;
    std::string name;
    bool isFile;
  };
  const Case cases[] = {{0, "f0.txt", true}, {2, "f2.txt", true}, {3, "nil", false}, {9, "nil", false}};
  for (const Case& c : cases) {
    selectF::nowChoice = c.choice;
    EXPECT_EQ(selectF::SelectedNamesFiles(), std::make_pair(c.name, c.isFile)) << c.choice;
  }
}

TEST(LetSelectF, RememberedChoiceBeyondTheBackRowLandsOnIt) {
  selectF::LetSelectF(Files(8));
  selectF::nowChoice = 7;
  selectF::LetSelectF(Files(3));
  EXPECT_EQ(selectF::nowChoice, 3);
  EXPECT_EQ(selectF::SelectedNamesFiles(), std::make_pair(std::string("nil"), false));
  // A choice still inside the list is kept.
  selectF::nowChoice = 2;
  selectF::LetSelectF(Files(5));
  EXPECT_EQ(selectF::nowChoice, 2);
}

class ListDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartHeadlessWithFonts();
    static bool faces = false;
    if (!faces) selectF::Finit(show::RegularFontBytes(), show::HeavyFontBytes());
    faces = true;
  }
  // One drawn frame of the list with a click (or none) at (x, y).
  static bool Frame(int x, int y, bool click) {
    Point(x, y, 0, click);
    testsupport::BeginFrame();
    return selectF::SelectingFiles(platform::Screen(), 640, 480);
  }
};

TEST_F(ListDrawn, ClicksOnRowsAroundTheBar) {
  struct Case {
    const char* what;
    int files, start, x, y;
    bool click;
    int want;
    bool selected;
  };
  // The bar covers y 240..270; the targets are 30 high every 45 px: ..., 150..180, 195..225, [bar], 285..315, ...
  const Case cases[] = {
      {"two rows below", 5, 0, 320, 345, true, 2, false},
      {"two rows above", 5, 2, 320, 165, true, 0, false},
      {"last slot, the back row", 5, 0, 320, 470, true, 5, false},
      {"the bar", 5, 2, 320, 255, true, 2, true},
      {"hover without a click", 5, 0, 320, 345, false, 0, false},
      {"above the first row", 5, 0, 320, 210, true, 0, false},
      {"below the back row", 5, 5, 320, 300, true, 5, false},
      {"left of the panel", 5, 2, 100, 345, true, 2, false},
      {"between two rows", 5, 2, 320, 280, true, 2, false},
  };
  for (const Case& c : cases) {
    selectF::LetSelectF(Files(c.files));
    selectF::nowChoice = c.start;
    EXPECT_EQ(Frame(c.x, c.y, c.click), c.selected) << c.what;
    EXPECT_EQ(selectF::nowChoice, c.want) << c.what;
  }
}

TEST_F(ListDrawn, ClickedRowScrollsOntoTheBarAndAClickThereConfirms) {
  selectF::LetSelectF(Files(5));
  selectF::nowChoice = 0;
  EXPECT_FALSE(Frame(320, 345, true));
  EXPECT_FALSE(Frame(320, 345, false));
  EXPECT_EQ(selectF::nowChoice, 2);
  EXPECT_TRUE(Frame(320, 255, true));
  EXPECT_EQ(selectF::SelectedNamesFiles(), std::make_pair(std::string("f2.txt"), true));
}

TEST_F(ListDrawn, EmptyFolderOffersOnlyTheBackRowOnTheBar) {
  selectF::LetSelectF({});
  selectF::nowChoice = 0;
  EXPECT_FALSE(Frame(-10000, -10000, false));
  // The highlighted back row: yellow text on the half-red bar, and no row below it.
  EXPECT_TRUE(testsupport::Near(testsupport::Brightest(120, 260, 240, 270), 0xffff00, 8));
  EXPECT_TRUE(testsupport::Near(testsupport::Probe(500, 255), 0x800000, 3));
  EXPECT_TRUE(testsupport::Near(testsupport::Brightest(120, 520, 271, 480), 0x000000, 0));
  EXPECT_TRUE(Frame(320, 255, true));
  EXPECT_EQ(selectF::SelectedNamesFiles(), std::make_pair(std::string("nil"), false));
}

}  // namespace
