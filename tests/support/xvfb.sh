# Sourced by the tests that drive the real program in a real X window.
#   start_xvfb <scratch folder> <screen, e.g. 1024x768x24>
# starts Xvfb on a display it picks itself (written to <scratch folder>/display), sets xvfb to its
# process id for the caller's clean-up and exports DISPLAY.
start_xvfb() {
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 50); do [ -s "$1/display" ] && break; sleep 0.1; done
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
}

# Prints the id of the program's window once it is shown (it stays hidden while the program
# loads), or nothing after a minute. Polled: xdotool's --sync can trip over a window manager
# reparenting windows.
wait_for_window() {
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^corvale$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
}
