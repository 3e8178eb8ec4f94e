#pragma once
// What the sanitizer build (CORVALE_SANITIZE) needs to check for leaks at exit.
namespace platform {

// The GL driver is a library that the window system loads with the context and unloads again
// when the window closes; the few records the driver keeps for the life of the process are then
// reported from an unknown module, and nothing can tell them from the program's own. Pinning
// every library loaded so far keeps the driver mapped until the leak check runs at exit, where
// its own globals still point at those records.
void KeepLoadedLibrariesMapped();

}  // namespace platform
