#pragma once
// Scratch folders under /tmp named corvale-*, removed with everything in them when their owner
// goes away: at the end of a test whether it passed or failed, or at the end of the process.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchDir {
 public:
  // Makes corvale-<tag>-XXXXXX in $TMPDIR, or else in /tmp; path() is empty should that fail.
  explicit ScratchDir(const std::string& tag = "test") {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvale-" + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // A process still inside the folder must not keep a deleted working directory.
    const auto here = std::filesystem::current_path(ec);
    if (!ec && (here == path_ || here.native().starts_with(path_.native() + "/"))) {
      std::filesystem::current_path("/", ec);
    }
    // Tests may have taken permissions away to provoke errors: give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
      }
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
