#!/bin/sh
# Installs into a scratch prefix and starts the installed program as a desktop would, through
# the Exec line of its desktop entry, for a user with a fresh home folder: the launcher makes
# ~/corvale with the logo, the example rosters and output/, and the title screen shows. A second
# start keeps what the user changed there.
#   install_xvfb.sh <build folder>
set -u
build=$1
work=$(mktemp -d /tmp/corvale-install-XXXXXX)
app=""
xvfb=""
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
prefix="$work/prefix"
export HOME="$work/home"
mkdir "$HOME"

fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
entry="$prefix/share/applications/corvale.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -q '^Categories=.*Education;' "$entry" || fail "not in the Education category"
grep -q '^Name\[ja\]=' "$entry" || fail "no Japanese name"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done

. "$(dirname "$0")/support/xvfb.sh"
start_xvfb "$work" 1024x768x24

# As a desktop runs the entry: its Exec line, with the installed programs on the PATH.
command=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
start() {
  PATH="$prefix/bin:$PATH" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy sh -c "exec $command" 2>"$work/stderr" &
  app=$!
  wid=$(wait_for_window)
  [ -n "$wid" ] || { cat "$work/stderr"; fail "no corvale window"; }
}
stop() {
  kill -TERM "$app"
  wait "$app"
  rc=$?
  app=""
  [ "$rc" -eq 0 ] || { cat "$work/stderr"; fail "exit status $rc after SIGTERM"; }
}

start
folder="$HOME/corvale"
for f in tovalo_app_logo.png "data/3年2組.csv" "data/げんきクラブ.txt"; do
  [ -f "$folder/$f" ] || fail "$folder/$f was not made"
done
[ -d "$folder/output" ] || fail "$folder/output was not made"

# The title's logo is a purple night sky at logical (266, 86) of the 640 x 480 window.
title=no
for _ in $(seq 50); do
  rgb=$(import -silent -window "$wid" -crop 1x1+266+86 -depth 8 txt:- 2>/dev/null |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')
  set -- $rgb
  if [ $# -eq 3 ] && [ "$3" -gt 60 ] && [ "$3" -gt $(($1 + 20)) ]; then title=yes; break; fi
  sleep 0.2
done
[ "$title" = yes ] || fail "the title screen does not show (pixel: $rgb)"
stop

# A second start leaves the user's folder as the user left it.
rm "$folder/data/げんきクラブ.txt"
printf 'A\n' > "$folder/data/mine.txt"
start
stop
[ ! -e "$folder/data/げんきクラブ.txt" ] || fail "a removed example roster came back"
[ "$(cat "$folder/data/mine.txt")" = A ] || fail "the user's roster changed"
exit 0
