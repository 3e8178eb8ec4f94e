#pragma once
// How the desktop program's heap is laid out in memory.
namespace platform {

// Reserves the heap's next stretch in one piece and asks the kernel to back it with large (2 MB)
// pages where it offers them. Called once, before the window system and the GL driver load: they,
// the textures and the program allocate some tens of megabytes in the first frame, and touching
// that much fresh memory in 4 KB pages is a page fault for every page, which on a virtual machine
// took longer than everything else the program adds to a bare window's start. Does nothing in the
// sanitizer build, whose allocator owns the heap.
void ReserveHeapInLargePages();

}  // namespace platform
