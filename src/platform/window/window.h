#pragma once
// The window and the loop: update at a fixed 60 ticks a second, draw once per displayed frame,
// pace frames to 60 a second where there is no vsync. The window reports its drawable's size to
// the screen map (gpu/screen_map.h), the one mapping between the logical screen and its pixels.
#include <cstdint>
#include <string>

#include "platform/gpu/screen_map.h"

namespace platform {

struct Image;

class Game {
 public:
  virtual ~Game() = default;
  virtual void Update() = 0;
  virtual void Draw(Image* screen) = 0;
  // After each frame has been presented (the start-up benchmark stops at the first).
  virtual void Presented() {}
};

// What the platform sets up before the program starts any thread of its own; the first call of
// the entry routine. On the desktop: the heap's reserve, and SDL's core, whose first start can
// fork a helper (D-Bus's autolaunch, where no session bus runs): a process forked while another
// thread holds the allocator's lock can hang before it ever runs the helper, and the sanitizer
// build did, one start in a few. Calling it again does no harm.
void InitPlatform();

// Creates the GL context on a hidden window so images can be made before the window is shown.
// The window starts at w x h (tests and benchmarks pick their size here: the offscreen driver
// cannot resize its surface later).
void InitVideo(int w = kLogicalW, int h = kLogicalH);
// Sets the window's size, title and resizability; Run shows it.
void OpenWindow(int w, int h, const char* title, bool resizable);
// Straight-alpha RGBA icon.
void SetWindowIcon(int w, int h, const uint8_t* rgba);
// Desktop fullscreen: the window covers its screen at the screen's own resolution and the
// picture stays letterboxed in it; off gives the window back its size. Works before Run too
// (the window then opens in fullscreen). F11 and Alt+Enter switch it while Run runs; the choice
// holds until the program ends.
void SetFullscreen(bool on);
bool Fullscreen();
// Runs until the window is closed or the process is asked to quit.
void Run(Game& game);
// Ends Run after the current frame, as closing the window does.
void RequestQuit();
// Hands the files dropped onto the window to NoteDroppedFile, as Run does between ticks; for a
// program that steps the game itself (the headless tests).
void PumpOtherEvents();
// For tests: a file dropped onto the window at `path`, queued as the window system queues a
// teacher's drop, so the next PumpOtherEvents (or Run) hands it on.
void SimulateFileDrop(const std::string& path);
// Releases the atlas, the GPU objects, the GL context and the window, in reverse order of their
// making. Every image, shader and face made by the program must be released before.
void CloseVideo();

// For tests and benchmarks: begin and end a frame by hand.
void BeginFrame();
void EndFrame();
// Samples SDL into Input() (the loop calls it once per tick).
void PollInput();

}  // namespace platform
