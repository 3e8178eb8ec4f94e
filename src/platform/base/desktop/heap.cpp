#include "platform/base/desktop/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

void ReserveHeapInLargePages() {
#ifndef CORVALE_SANITIZE
  static bool done = false;
  if (done) return;
  done = true;
  constexpr size_t kReserve = size_t{96} << 20;  // the whole program's heap, with room to spare
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  // Blocks up to 32 MB (a 1920 x 1080 layer's pixels are 8) come from the heap rather than from
  // mappings of their own, so that they land in the reserve; and the heap is never handed back,
  // since a stretch grown again later would be in small pages.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
  // The heap grows by the reserve at once. A block larger than the heap's free top makes it grow
  // now, so the whole reserve exists and can be advised; a stretch grown after the advice would
  // be a new mapping without it.
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  void* probe = std::malloc(8 << 20);
  if (!probe) return;
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + kLargePage - 1) & ~(kLargePage - 1);
  // Only when the block came from the heap's own stretch (brk), which ends at `end`. Refused
  // advice (no large pages on this kernel) leaves ordinary pages, which work as before.
  if (from < end) madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
  std::free(probe);
  // Later growth, past the reserve, in ordinary steps again.
  mallopt(M_TOP_PAD, 128 << 10);
#endif
}

}  // namespace platform
