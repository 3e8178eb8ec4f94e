// The desktop window and loop on SDL2: one OpenGL 3.3 core context, input sampled from SDL
// once per tick, a fixed 60 Hz update and one drawn frame per pass, paced where there is no vsync.
#include "platform/window/backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/gpu/atlas.h"
#include "platform/base/desktop/heap.h"
#include "platform/base/desktop/sanitizer_build.h"
#include "platform/base/fatal.h"
#include "platform/gpu/gpu.h"
#include "platform/window/input.h"
#include "platform/window/ticks.h"

namespace platform {

namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
// Alt+Enter switches fullscreen; that Enter is the window's, not the program's, until it is let go.
bool enterSwitchedFullscreen = false;

// The keys the program reads, each with its scancodes (Ctrl has two).
constexpr SDL_Scancode kScancodes[KeyCount][2] = {
    {SDL_SCANCODE_RETURN, SDL_SCANCODE_RETURN}, {SDL_SCANCODE_UP, SDL_SCANCODE_UP},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN},     {SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT},   {SDL_SCANCODE_W, SDL_SCANCODE_W},
    {SDL_SCANCODE_A, SDL_SCANCODE_A},           {SDL_SCANCODE_S, SDL_SCANCODE_S},
    {SDL_SCANCODE_D, SDL_SCANCODE_D},           {SDL_SCANCODE_F1, SDL_SCANCODE_F1},
    {SDL_SCANCODE_F2, SDL_SCANCODE_F2},         {SDL_SCANCODE_F3, SDL_SCANCODE_F3},
    {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},   {SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE},
    {SDL_SCANCODE_Z, SDL_SCANCODE_Z},           {SDL_SCANCODE_Y, SDL_SCANCODE_Y},
    {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}, {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE},
    {SDL_SCANCODE_UNDO, SDL_SCANCODE_UNDO},     {SDL_SCANCODE_AGAIN, SDL_SCANCODE_AGAIN},
};

int KeyFor(SDL_Scancode sc) {
  for (int k = 0; k < KeyCount; ++k) {
    if (kScancodes[k][0] == sc || kScancodes[k][1] == sc) return k;
  }
  return -1;
}

void RefreshMap() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  SetDrawableSize(w, h);
}

void SleepSeconds(double s) {
  if (s <= 0) return;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(s);
  ts.tv_nsec = static_cast<long>((s - static_cast<double>(ts.tv_sec)) * 1e9);
  nanosleep(&ts, nullptr);
}

// Events that are not input of a tick; false on a request to quit.
bool HandleOtherEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) return false;
  if (e.type == SDL_DROPFILE && e.drop.file) {
    NoteDroppedFile(e.drop.file);
    SDL_free(e.drop.file);
  }
  return true;
}

double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }

}  // namespace

void InitPlatform() {
  ReserveHeapInLargePages();
  // Starts no subsystem: only SDL's core, with its D-Bus connection. Released with the last
  // subsystem (CloseVideo, CloseAudio).
  SDL_Init(0);
}

void InitVideo(int w, int h) {
  if (window) return;
  // The X server now and then refuses a new connection for a moment, right after another client
  // has gone (about one start in a hundred when started over and over in Xvfb): SDL then reports
  // "x11 not available". A few tries, a tenth of a second apart, before giving up.
  for (int attempt = 1; SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0; ++attempt) {
    if (attempt == 5) Fatal(std::string("video: ") + SDL_GetError());
    SleepSeconds(0.1);
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  // Hidden until the entry routine has made everything the first frame needs.
  window = SDL_CreateWindow("corvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) Fatal(std::string("window: ") + SDL_GetError());
  context = SDL_GL_CreateContext(window);
  if (!context) Fatal(std::string("OpenGL 3.3: ") + SDL_GetError());
  SDL_GL_MakeCurrent(window, context);
#ifdef CORVALE_SANITIZE
  KeepLoadedLibrariesMapped();
#endif
  SDL_GL_SetSwapInterval(1);
  RefreshMap();
  GpuInit();
}

void CloseVideo() {
  if (!window) return;
  AtlasFree();
  GpuShutdown();
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // The audio output has its own subsystem; SDL itself goes with the last one.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

void OpenWindow(int w, int h, const char* title, bool resizable) {
  SDL_SetWindowSize(window, w, h);
  SDL_SetWindowTitle(window, title);
  SDL_SetWindowResizable(window, resizable ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  RefreshMap();
}

void SetFullscreen(bool on) {
  if (on == Fullscreen()) return;
  // Desktop fullscreen keeps the screen's mode, so the projector is not switched to 640 x 480.
  SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  RefreshMap();
}

bool Fullscreen() { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void SetWindowIcon(int w, int h, const uint8_t* rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), w, h, 32, w * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

void BeginFrame() {
  RefreshMap();
  BeginScreenFrame();
}

void EndFrame() {
  FlushDrawing();
  SDL_GL_SwapWindow(window);
}

void PollInput() {
  InputState input;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  for (int k = 0; k < KeyCount; ++k) input.keys[k] = keys[kScancodes[k][0]] || keys[kScancodes[k][1]];
  if (enterSwitchedFullscreen) input.keys[KeyEnter] = false;

  int mx = 0, my = 0;
  Uint32 buttons = SDL_GetMouseState(&mx, &my);
  input.mouseL = buttons & SDL_BUTTON(SDL_BUTTON_LEFT);
  input.mouseM = buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE);
  input.mouseR = buttons & SDL_BUTTON(SDL_BUTTON_RIGHT);
  input.mouseX = input.mouseY = -10000;
  if (SDL_GetMouseFocus() == window) {
    // Window coordinates are points; the picture is laid out in drawable pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    PointerToLogical(mx, my, ww, wh, &input);
  }
  // Taps between ticks and the wheel are added from the events noted since the last tick.
  SampleTick(input);
}

void PumpOtherEvents() {
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_DROPFILE, SDL_DROPCOMPLETE) > 0) HandleOtherEvent(e);
}

void SimulateFileDrop(const std::string& path) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup(path.c_str());
  if (SDL_PushEvent(&e) <= 0) SDL_free(e.drop.file);
}

void RequestQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

void Run(Game& game) {
  // Shown only now, so the first thing the teacher sees is a finished frame, not a blank window.
  SDL_ShowWindow(window);
  RefreshMap();
  constexpr double kTick = TickClock::kTick;
  TickClock clock(Now());
  double nextFrame = Now();
  bool running = true;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_MOUSEWHEEL: {
          double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
          NoteWheel(e.wheel.preciseX * sign, e.wheel.preciseY * sign);
          break;
        }
        case SDL_KEYDOWN:
          if (e.key.repeat) break;
          if (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
              (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
            if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) enterSwitchedFullscreen = true;
            SetFullscreen(!Fullscreen());
            break;
          }
          if (int k = KeyFor(e.key.keysym.scancode); k >= 0) NoteKeyDown(static_cast<Key>(k));
          break;
        case SDL_KEYUP:
          if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) enterSwitchedFullscreen = false;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) NoteLeftDown();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshMap();
          break;
        default:
          running = HandleOtherEvent(e);
          break;
      }
    }
    if (!running) break;

    RunFrame(game, clock, Now());
    game.Presented();

    // Without vsync (Xvfb, offscreen) the loop would spin at hundreds of frames a second:
    // sleep until the next 60 Hz slot instead.
    nextFrame += kTick;
    double after = Now();
    if (nextFrame < after - kTick) nextFrame = after;  // fell behind: do not try to catch up
    SleepSeconds(nextFrame - after);
  }
}

}  // namespace platform
