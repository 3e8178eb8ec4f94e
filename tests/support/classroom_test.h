#pragma once
// A test of the whole program in a scratch classroom, which goes when the test ends, passed or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "world/world.h"

namespace world {

class ClassroomTest : public testing::Test {
 protected:
  void TearDown() override {
    std::filesystem::current_path("/");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  void Classroom(const std::vector<std::pair<std::string, std::string>>& files) { dir_ = MakeClassroom(files); }
  std::filesystem::path dir_;
};

}  // namespace world
