// The desktop heap's reserve: fresh memory in it comes in large pages, a fault for every 2 MB
// instead of every 4 KB.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/base/desktop/heap.h"

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(Heap, FreshMemoryInTheReserveComesInLargePages) {
#ifdef CORVALE_SANITIZE
  GTEST_SKIP() << "the sanitizer's allocator owns the heap";
#endif
  std::string setting;
  std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), setting);
  if (setting.empty() || setting.find("[never]") != std::string::npos) {
    GTEST_SKIP() << "this kernel offers no large pages";
  }
  platform::ReserveHeapInLargePages();
  constexpr size_t kSize = size_t{16} << 20;  // 4096 pages of 4 KB
  const long before = MinorFaults();
  auto* block = static_cast<char*>(std::malloc(kSize));
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kSize);
  // Keeps the compiler from dropping a block that is written and never read.
  asm volatile("" : : "r"(block) : "memory");
  const long faults = MinorFaults() - before;
  std::free(block);
  // Large pages start at the reserve's first 2 MB boundary, so up to 512 small pages before it,
  // then seven or eight large ones; all in small pages it would be 4096.
  EXPECT_LT(faults, 1000);
}

}  // namespace
