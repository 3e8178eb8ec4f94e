#!/bin/sh
# corvale: one command to run the program, one to test it, one to measure it.
#   ./corvale.sh run     install what is missing, build, start corvale in classroom/
#   ./corvale.sh test    install what is missing, build, run every test headless
#   ./corvale.sh asan    the same tests built with AddressSanitizer + UndefinedBehaviorSanitizer
#                        (leak checks on) in build-asan
#   ./corvale.sh bench   build and print start-up time, peak memory and the frame-cost tables
#   ./corvale.sh deb     build the Debian package build/corvale_<version>_<arch>.deb
# Installing packages needs root or sudo; it is skipped when everything is present.
set -eu
cd "$(dirname "$0")"

PACKAGES="build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev libfreetype-dev
libpng-dev libcairo2-dev libgtest-dev libgl1-mesa-dri libegl-mesa0 fonts-mplus fonts-morisawa-bizud-gothic lame
xvfb xdotool poppler-utils openbox x11-utils imagemagick desktop-file-utils"

install_packages() {
  missing=""
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "corvale: installing$missing"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)"
}

# The sanitizer tree is optimised lightly and keeps only line tables: it compiles much faster
# than a full debug build and its reports still name files and lines.
build_sanitized() {
  cmake -S . -B build-asan -DCORVALE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
  cmake --build build-asan -j"$(nproc)"
}

case "${1:-}" in
  run)
    install_packages
    build
    cd classroom
    exec ../build/corvale
    ;;
  test)
    install_packages
    build
    (cd build && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j"$(nproc)")
    ;;
  asan)
    install_packages
    build_sanitized
    # The sanitizer options and the leak suppressions come with each test (tests/CMakeLists.txt).
    (cd build-asan && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j"$(nproc)")
    ;;
  bench)
    install_packages
    build
    # Start-up and memory in a real (virtual) X window, against a bare SDL + GL window.
    (cd classroom && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
      ../build/startup_bench ../build/bare_window ../build/corvale_firstframe 10)
    # One process per window size: the offscreen surface keeps the size it was made with.
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/corvale_bench 640x480
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/corvale_bench 1920x1080
    ;;
  deb)
    install_packages
    build
    (cd build && cpack -G DEB)
    ls build/corvale_*.deb
    ;;
  *)
    echo "usage: $0 run|test|asan|bench|deb" >&2
    exit 2
    ;;
esac
