#pragma once
// What each edition's window implements (desktop/window.cpp on SDL2, web/window.cpp on the
// browser's canvas), one line each; window.h says what every call does. The loop's frame and the
// pointer's way to a logical pixel are shared (frame.cpp, input.cpp).
#include "platform/window/input.h"
#include "platform/window/ticks.h"
#include "platform/window/window.h"

namespace platform {

// Shared (frame.cpp): the ticks due at `nowSeconds`, each polled and updated, then one frame drawn
// (BeginFrame, Draw, EndFrame). The edition's loop calls it once per displayed frame.
void RunFrame(Game& game, TickClock& clock, double nowSeconds);
// Shared (frame.cpp): the pointer at (x, y) in the window's own units (points, CSS pixels) over a
// view of viewW x viewH of them, as the logical pixel under it in *input, or far outside the
// screen when it is outside the picture.
void PointerToLogical(double x, double y, double viewW, double viewH, InputState* input);

// The edition's:

void InitPlatform();                             // before any thread of the program's own
void InitVideo(int w, int h);                    // the GL context, its window hidden
void OpenWindow(int w, int h, const char* title, bool resizable);
void SetWindowIcon(int w, int h, const uint8_t* rgba);
void SetFullscreen(bool on);
bool Fullscreen();
void Run(Game& game);                            // RunFrame for every displayed frame
void RequestQuit();
void PumpOtherEvents();                          // dropped files to NoteDroppedFile
void SimulateFileDrop(const std::string& path);  // for tests: a drop queued as the window's own
void CloseVideo();                               // the atlas, the GPU, the context, the window
void BeginFrame();                               // the drawable's size to the screen map; BeginScreenFrame
void EndFrame();                                 // FlushDrawing, then present
void PollInput();                                // the held state to SampleTick, the pointer by PointerToLogical

}  // namespace platform
