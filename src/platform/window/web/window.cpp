// The browser window and loop: one WebGL 2 context on the page's canvas, drawn at the screen's
// real resolution (lower while frames run long), keys and mouse taken from the page's events,
// the fixed 60 Hz update run from requestAnimationFrame.
#include "platform/window/backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gpu/atlas.h"
#include "platform/base/fatal.h"
#include "platform/gpu/gpu.h"
#include "platform/window/input.h"
#include "platform/window/ticks.h"
#include "platform/window/web/resolution.h"

namespace platform {

namespace {

constexpr const char* kCanvas = "#canvas";

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
Game* runningGame = nullptr;
TickClock* tickClock = nullptr;

// The page reports changes, not states: what is held is kept here for the next tick to sample.
// Presses and wheel motion go to the common input (NoteKeyDown, ...), which keeps a quick tap
// between two ticks as held for one.
bool heldKeys[KeyCount] = {};
bool heldButtons[3] = {};
bool pointerInside = false;
double pointerCssX = 0, pointerCssY = 0;  // relative to the canvas, CSS pixels
double canvasCssW = kLogicalW, canvasCssH = kLogicalH;
ResolutionGovernor resolution;
double lastFrameMs = 0;

struct KeyCode {
  const char* code;  // KeyboardEvent.code: the key's place, whatever the keyboard layout
  Key key;
};
constexpr KeyCode kKeyCodes[] = {
    {"Enter", KeyEnter},  {"ArrowUp", KeyUp},     {"ArrowDown", KeyDown}, {"ArrowLeft", KeyLeft},
    {"ArrowRight", KeyRight}, {"KeyW", KeyW},     {"KeyA", KeyA},         {"KeyS", KeyS},
    {"KeyD", KeyD},       {"F1", KeyF1},          {"F2", KeyF2},          {"F3", KeyF3},
    {"ControlLeft", KeyCtrl}, {"ControlRight", KeyCtrl}, {"Space", KeySpace},
    {"KeyZ", KeyZ},       {"KeyY", KeyY},         {"ShiftLeft", KeyShift}, {"ShiftRight", KeyShift},
    {"Escape", KeyEscape}, {"Undo", KeyUndo},     {"Again", KeyRedo},
};

int KeyFor(const char* code) {
  for (const KeyCode& k : kKeyCodes) {
    if (std::strcmp(k.code, code) == 0) return k.key;
  }
  return -1;
}

// The canvas fills its box on the page; its drawing buffer follows that box at the screen's
// real resolution, so the picture is as sharp as the projector allows, or at the fraction of it
// the frames leave room for, but never with fewer device pixels than the logical picture has.
void RefreshMap() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  if (cssW < 1 || cssH < 1) return;  // not laid out (a hidden page): keep the last size
  const double ratio = emscripten_get_device_pixel_ratio();
  const double fullW = cssW * ratio, fullH = cssH * ratio;
  resolution.SetFloor(1 / std::min(fullW / kLogicalW, fullH / kLogicalH));
  const double f = resolution.Fraction();
  const int w = std::max(1, static_cast<int>(std::lround(fullW * f)));
  const int h = std::max(1, static_cast<int>(std::lround(fullH * f)));
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
  if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
  canvasCssW = cssW;
  canvasCssH = cssH;
  SetDrawableSize(w, h);
}

double NowSeconds() { return emscripten_get_now() / 1000.0; }

// clang-format off
// Typing in a text field of the page (the roster paste box) is the field's, not the program's.
EM_JS(int, corvale_typing, (), {
  const a = document.activeElement;
  return a && (a.tagName === 'TEXTAREA' || (a.tagName === 'INPUT' && a.type !== 'file')) ? 1 : 0;
});
// clang-format on

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const int k = KeyFor(e->code);
  if (k < 0) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && corvale_typing()) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    if (!e->repeat) NoteKeyDown(static_cast<Key>(k));
    heldKeys[k] = true;
  } else {
    heldKeys[k] = false;
  }
  // The program's keys are the program's: no scrolling on arrows or Space, no help on F1, no
  // search on F3. Only with Alt or Meta does the browser keep them (history, the system's own).
  return e->altKey || e->metaKey ? EM_FALSE : EM_TRUE;
}

void MovePointer(const EmscriptenMouseEvent* e) {
  pointerCssX = static_cast<double>(e->targetX);
  pointerCssY = static_cast<double>(e->targetY);
  pointerInside = true;
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* e, void*) {
  MovePointer(e);
  if (e->button >= 0 && e->button < 3) heldButtons[e->button] = true;
  if (e->button == 0) NoteLeftDown();
  return EM_FALSE;  // the page may still focus the canvas
}

// Buttons are released wherever the pointer is, also outside the canvas.
EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void*) {
  if (e->button >= 0 && e->button < 3) heldButtons[e->button] = false;
  return EM_FALSE;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void*) {
  MovePointer(e);
  return EM_FALSE;
}

EM_BOOL OnMouseLeave(int, const EmscriptenMouseEvent*, void*) {
  pointerInside = false;
  return EM_FALSE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  // One notch of a wheel is one step, as on the desktop: browsers report it as about 100 pixels
  // or 3 lines. A touchpad's fractions of a step add up in the common input.
  double unit = 100;
  if (e->deltaMode == DOM_DELTA_LINE) unit = 3;
  if (e->deltaMode == DOM_DELTA_PAGE) unit = 1;
  // The page's y grows towards the user, the program's away.
  NoteWheel(-e->deltaX / unit, -e->deltaY / unit);
  return EM_TRUE;  // the page does not scroll
}

// Touch screens (a tablet at the front of the class): one finger is the left button.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  if (e->numTouches < 1) return EM_FALSE;
  const EmscriptenTouchPoint& t = e->touches[0];
  pointerCssX = static_cast<double>(t.targetX);
  pointerCssY = static_cast<double>(t.targetY);
  pointerInside = true;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
    heldButtons[0] = true;
    NoteLeftDown();
  } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
    heldButtons[0] = false;
  }
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

// Keys released while another window had the focus never report their release.
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  std::fill(std::begin(heldKeys), std::end(heldKeys), false);
  std::fill(std::begin(heldButtons), std::end(heldButtons), false);
  return EM_FALSE;
}

void ListenToPage() {
  const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(win, nullptr, true, OnKey);
  emscripten_set_keyup_callback(win, nullptr, true, OnKey);
  emscripten_set_mousedown_callback(kCanvas, nullptr, true, OnMouseDown);
  emscripten_set_mouseup_callback(win, nullptr, true, OnMouseUp);
  emscripten_set_mousemove_callback(kCanvas, nullptr, true, OnMouseMove);
  emscripten_set_mouseleave_callback(kCanvas, nullptr, true, OnMouseLeave);
  emscripten_set_wheel_callback(kCanvas, nullptr, true, OnWheel);
  emscripten_set_touchstart_callback(kCanvas, nullptr, true, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, true, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, true, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, true, OnTouch);
  emscripten_set_blur_callback(win, nullptr, true, OnBlur);
}

void Frame(void*) {
  const double now = emscripten_get_now();
  if (lastFrameMs > 0) resolution.Frame(now - lastFrameMs);
  lastFrameMs = now;
  RefreshMap();
  RunFrame(*runningGame, *tickClock, NowSeconds());
  // The time to the first picture, for the page's benchmark: the title is in the first frame.
  static bool firstMarked = false;
  if (!firstMarked) {
    firstMarked = true;
    EM_ASM(if (self.performance && performance.mark) performance.mark("corvale-first-frame"););
  }
  runningGame->Presented();
}

}  // namespace

// The page has one thread and the browser's own heap.
void InitPlatform() {}

void InitVideo(int, int) {
  if (context) return;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_TRUE;  // even-odd fills on the screen
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_TRUE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (context <= 0) Fatal("WebGL 2 is not available in this browser");
  emscripten_webgl_make_context_current(context);
  ListenToPage();
  RefreshMap();
  GpuInit();
}

// The page's loop never returns, so this runs only if a test program ends; the context goes with
// the page.
void CloseVideo() {
  if (!context) return;
  AtlasFree();
  GpuShutdown();
  emscripten_webgl_destroy_context(context);
  context = 0;
}

// The page itself carries the title and the icon; the canvas always fills the page.
void OpenWindow(int, int, const char* title, bool) { emscripten_set_window_title(title); }

void SetWindowIcon(int, int, const uint8_t*) {}

// Fullscreen shows the picture's box without the bar. Browsers grant it only during a key press
// or a click, which is why the page itself switches it on F11 and its button; a request at any
// other time is refused and the page stays as it is.
void SetFullscreen(bool on) {
  if (on == Fullscreen()) return;
  if (on) {
    EmscriptenFullscreenStrategy strategy{};
    strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_DEFAULT;
    strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
    strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
    emscripten_request_fullscreen_strategy("#stage", EM_FALSE, &strategy);
  } else {
    emscripten_exit_fullscreen();
  }
}

bool Fullscreen() {
  EmscriptenFullscreenChangeEvent status{};
  return emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen;
}

void BeginFrame() {
  RefreshMap();
  BeginScreenFrame();
}

// The browser shows the drawing buffer once the animation frame returns.
void EndFrame() { FlushDrawing(); }

void PollInput() {
  InputState input;
  for (int k = 0; k < KeyCount; ++k) input.keys[k] = heldKeys[k];
  input.mouseL = heldButtons[0];
  input.mouseM = heldButtons[1];
  input.mouseR = heldButtons[2];
  input.mouseX = input.mouseY = -10000;
  // CSS pixels of the canvas -> device pixels of its drawing buffer -> logical pixels.
  if (pointerInside) PointerToLogical(pointerCssX, pointerCssY, canvasCssW, canvasCssH, &input);
  // Taps between ticks and the wheel are added from the events noted since the last tick.
  SampleTick(input);
}

// Files dropped on the page go to the roster bar (storage.js), not through the program's events.
void PumpOtherEvents() {}

// The drop a test asks for is the page's only one: it is handed on at once.
void SimulateFileDrop(const std::string& path) { NoteDroppedFile(path); }

void Run(Game& game) {
  runningGame = &game;
  static TickClock clock(NowSeconds());
  tickClock = &clock;
  // requestAnimationFrame paces the frames; main() returns into the page, whose loop keeps
  // calling Frame (its stack stays as it is, so `game` lives on).
  emscripten_set_main_loop_arg(Frame, nullptr, 0, true);
}

}  // namespace platform

// Where a logical point of the picture lies on the page, in CSS pixels from the canvas's
// top-left corner: the page's own letterbox, for the page's scripts and its tests.
extern "C" EMSCRIPTEN_KEEPALIVE double corvale_logical_to_css_x(double lx) {
  const platform::ScreenMap& m = platform::CurrentMap();
  double dx, dy;
  platform::LogicalToDevice(m, lx, 0, &dx, &dy);
  return dx * platform::canvasCssW / m.deviceW;
}

extern "C" EMSCRIPTEN_KEEPALIVE double corvale_logical_to_css_y(double ly) {
  const platform::ScreenMap& m = platform::CurrentMap();
  double dx, dy;
  platform::LogicalToDevice(m, 0, ly, &dx, &dy);
  return dy * platform::canvasCssH / m.deviceH;
}

// How finely the page draws now, as a fraction of the screen's resolution; and for the page's
// tests, a fraction pinned (0 adapts again).
extern "C" EMSCRIPTEN_KEEPALIVE double corvale_resolution() { return platform::resolution.Fraction(); }

extern "C" EMSCRIPTEN_KEEPALIVE void corvale_pin_resolution(double fraction) { platform::resolution.Pin(fraction); }

// The teacher's bar has undo and redo buttons for a tablet without a keyboard: each press reads as
// a tap of the command's key in the next tick.
extern "C" EMSCRIPTEN_KEEPALIVE void corvale_undo() { platform::NoteKeyDown(platform::KeyUndo); }

extern "C" EMSCRIPTEN_KEEPALIVE void corvale_redo() { platform::NoteKeyDown(platform::KeyRedo); }
