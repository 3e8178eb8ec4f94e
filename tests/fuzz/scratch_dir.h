#pragma once
// One scratch working folder for a fuzzing process.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzzsupport {

// Enters the folder tests/fuzz/in_scratch.sh made (it removes it, even after a crash), or else
// makes one that goes when the process ends normally.
inline void EnterScratch() {
  static std::string dir;
  if (!dir.empty()) return;
  if (const char* given = getenv("CORVALE_FUZZ_SCRATCH"); given != nullptr && *given != '\0') {
    if (chdir(given) != 0) abort();
    dir = given;
    return;
  }
  // Memory-backed when the system has it: every chart is flushed to disk, and on a real disk the
  // flushes would leave the fuzzer a few dozen inputs a second.
  char shm[] = "/dev/shm/corvale-fuzz-XXXXXX";
  char tmp[] = "/tmp/corvale-fuzz-XXXXXX";
  char* pattern = mkdtemp(shm);
  if (pattern == nullptr) pattern = mkdtemp(tmp);
  if (pattern == nullptr || chdir(pattern) != 0) abort();
  dir = pattern;
  atexit([] {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
  });
}

}  // namespace fuzzsupport
