#!/bin/sh
# The real program in a real X window (Xvfb), driven by xdotool as a teacher would: shrink the
# window to 1 x 1 and back, shape the room down to one desk, open the roster list with a click
# on "次へ", pick the roster, pull, confirm, hold Enter to save, then SIGTERM. The chart must hold the right bytes and the
# program must end with status 0.
#   smoke_xvfb.sh <path to corvale> <path to the logo>
set -u
bin=$1
logo=$2
work=$(mktemp -d /tmp/corvale-smoke-XXXXXX)
trap 'kill "$app" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/data" "$work/output"
cp "$logo" "$work/tovalo_app_logo.png"
printf 'Alice\n' > "$work/data/one.txt"

. "$(dirname "$0")/support/xvfb.sh"
start_xvfb "$work" 1024x768x24

cd "$work"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bin" 2>"$work/stderr" &
app=$!
# The window exists, hidden, while the program loads; keys count only once it is shown.
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^corvale$' | head -n 1)
[ -n "$wid" ] || { echo "no corvale window"; cat "$work/stderr"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 1

# Each key held about as long as a person's press, so a frame drawn on a loaded machine still
# sees it. XTEST events: SDL ignores sent ones.
press() { for k in "$@"; do xdotool keydown "$k"; sleep 0.2; xdotool keyup "$k"; sleep 0.1; done; }

# The window made 1 x 1 and back: the program lives through it and everything below still works.
xdotool windowsize "$wid" 1 1
sleep 1
kill -0 "$app" 2>/dev/null || { echo "corvale ended when its window was made 1 x 1"; cat "$work/stderr"; exit 1; }
xdotool windowsize "$wid" 640 480
sleep 1
kill -0 "$app" 2>/dev/null || { echo "corvale ended when its window came back"; cat "$work/stderr"; exit 1; }
press Return                       # title: start
sleep 8                            # the edit room's banner locks input for 100 frames (slow on a loaded machine)
press Up Up Up Up Left Left Left Left Left   # 5 x 6 down to 1 x 1
sleep 0.3
xdotool mousemove --window "$wid" 540 453 mousedown 1   # "次へ" opens the roster list
sleep 0.2
xdotool mouseup 1
sleep 0.5
press Return                       # choose one.txt
sleep 8                            # the draw room's banner
press Return                       # pull
sleep 15                           # the reveal runs to its end point
press Return                       # confirm: the chart is finished
sleep 0.5
xdotool keydown Return             # Enter held for 100 ticks saves
for _ in $(seq 200); do [ -f output/1_output.csv ] && break; sleep 0.1; done
xdotool keyup Return
sleep 0.5

status=0
expected=$(printf '\357\273\277,Alice\n' | od -An -tx1)
if [ ! -f output/1_output.csv ]; then
  echo "no chart written"; ls -la output; cat "$work/stderr"; status=1
elif [ "$(od -An -tx1 output/1_output.csv)" != "$expected" ]; then
  echo "chart bytes differ:"; od -c output/1_output.csv; status=1
fi
kill -TERM "$app"
wait "$app"
rc=$?
if [ "$rc" -ne 0 ]; then echo "exit status $rc after SIGTERM"; cat "$work/stderr"; status=1; fi
exit $status
