#pragma once
// Scratch folders for tests: removed at the end of a test whether it passed or failed, or at the
// end of the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "world/scratch_dir.h"

namespace testsupport {

// A test fixture that runs each test in a fresh folder of its own, removed afterwards.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace();
    ASSERT_FALSE(scratch_->path().empty());
    dir_ = scratch_->path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override { scratch_.reset(); }
  std::string dir_;

 private:
  std::optional<ScratchDir> scratch_;
};

}  // namespace testsupport
