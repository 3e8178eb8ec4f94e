#pragma once
// Scratch folders under /tmp named corvale-*, removed with everything in them when their owner
// goes away. Needs no test framework, so the benchmarks' scripted world can use it too.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchDir {
 public:
  // Makes corvale-<tag>-XXXXXX in $TMPDIR, or else in /tmp; path() is empty should that fail.
  //
  // A death test's child runs the test again in a process of its own and ends without unwinding
  // (the program's fatal exits skip destructors), so it could never remove what it made. The
  // first folder of a process is therefore announced in the environment, which such a child
  // inherits, and the child makes its folders inside it: the parent removes them with its own.
  explicit ScratchDir(const std::string& tag = "test") {
    const char* root = std::getenv(kRootVariable);
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = root != nullptr ? root : tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string pattern = parent + "/corvale-" + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    if (root == nullptr) setenv(kRootVariable, pattern.c_str(), 1);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    if (path_.empty()) return;
    if (const char* root = std::getenv(kRootVariable); root != nullptr && path_ == root) unsetenv(kRootVariable);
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
  static constexpr const char* kRootVariable = "CORVALE_SCRATCH_ROOT";
  std::filesystem::path path_;
};

}  // namespace testsupport
