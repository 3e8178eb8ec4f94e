#include <gtest/gtest.h>

#include "show/show.h"
#include "support/headless.h"

using namespace testsupport;

TEST(Smoke, BoxFillsItsPixels) {
  StartHeadless();
  BeginFrame();
  show::ShowPathStd(platform::Screen(), show::BoxPath(53, 137, 53, 123), true, 0, 0xff0000, 1, false);
  EXPECT_EQ(Probe(53, 53), 0xff0000u);
  EXPECT_EQ(Probe(136, 122), 0xff0000u);
  EXPECT_EQ(Probe(137, 123), 0x000000u);
  EXPECT_EQ(Probe(52, 60), 0x000000u);
}
