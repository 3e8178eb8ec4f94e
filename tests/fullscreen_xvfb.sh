#!/bin/sh
# Fullscreen on a 1280 x 720 screen (a projector's shape, so the 4:3 picture is letterboxed),
# with a window manager as on every desktop: F11 and Alt+Enter make the window cover the screen
# and give its size back; the Enter of Alt+Enter does not start the game; a click in fullscreen
# switches off the desk it points at and no other (pixels of a screenshot); --fullscreen starts
# in fullscreen.
#   fullscreen_xvfb.sh <path to corvale> <path to the logo>
set -u
bin=$1
logo=$2
work=$(mktemp -d /tmp/corvale-fullscreen-XXXXXX)
app=""
wm=""
xvfb=""
trap 'kill $app $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/data" "$work/output"
cp "$logo" "$work/tovalo_app_logo.png"

fail() { echo "$*"; [ -f "$work/stderr" ] && cat "$work/stderr"; exit 1; }

. "$(dirname "$0")/support/xvfb.sh"
start_xvfb "$work" 1280x720x24
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

start() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bin" "$@" 2>"$work/stderr" &
  app=$!
  # Keys count once the window is shown.
  wid=$(wait_for_window)
  [ -n "$wid" ] || fail "no corvale window"
}

size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }

# Waits until the window has the size, up to 10 s.
expect_size() {
  for _ in $(seq 100); do [ "$(size)" = "$1" ] && return 0; sleep 0.1; done
  fail "$2: window is $(size), not $1"
}

# The colour of one screen pixel as "r g b".
probe() {
  import -silent -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# The title's logo is a purple night sky; the edit room's desks are black there.
on_title() { probe 560 130 | { read -r r g b; [ "$b" -gt 60 ] && [ "$b" -gt $((r + 20)) ]; }; }
left_title() { ! on_title; }
# A switched-off desk is filled light brown; a free desk is black inside.
desk_off() { probe "$1" "$2" | { read -r r g b; [ "$r" -gt 150 ] && [ "$g" -gt 100 ]; }; }
# Polls a condition for up to 10 s.
within_10s() { for _ in $(seq 50); do "$@" && return 0; sleep 0.2; done; return 1; }

# Keys held long enough for a drawn frame to see them even on a loaded machine (XTEST events:
# SDL ignores sent ones).
hold() { xdotool keydown "$@"; sleep 0.4; xdotool keyup "$@"; sleep 0.2; }

stop() {
  kill -TERM "$app"
  wait "$app"
  rc=$?
  app=""
  [ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM"
}

cd "$work"
start
expect_size 640x480 "at start"
sleep 1
hold F11
expect_size 1280x720 "after F11"
hold F11
expect_size 640x480 "after F11 again"
hold alt+Return
expect_size 1280x720 "after Alt+Enter"
sleep 1
on_title || fail "Alt+Enter left the title screen (got $(probe 560 130))"

for _ in 1 2 3; do                         # a press the loaded machine missed is tried again
  hold Return
  within_10s left_title || true
  on_title || break
done
on_title && fail "Enter did not start the game"
sleep 4                                    # the edit room's banner locks input for 100 frames

# Desk row 3, column 1 of the 5 x 6 room spans logical x 140..230, y 278..354. On 1280 x 720 the
# picture is 960 x 720 from x = 160: its centre (185, 316) is device (437, 474). Without the
# letterbox offset the click would land on column 2.
click() { xdotool mousemove --window "$wid" "$1" "$2" mousedown 1; sleep 0.3; xdotool mouseup 1; }
click 437 474
within_10s desk_off 470 444 || { click 437 474; within_10s desk_off 470 444; } ||
  fail "the click did not switch off desk (3, 1) (got $(probe 470 444))"
desk_off 605 444 && fail "the click also switched off desk (3, 2)"
stop

start --fullscreen
expect_size 1280x720 "started with --fullscreen"
hold F11
expect_size 640x480 "after F11 from --fullscreen"
stop
exit 0
