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
