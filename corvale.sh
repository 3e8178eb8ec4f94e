#!/bin/sh
# corvale: one command to run the program, one to test it, one to measure it.
#   ./corvale.sh run     install what is missing, build, start corvale in classroom/
#   ./corvale.sh test    install what is missing, build both editions, run every test headless,
#                        then the desktop tests again under the sanitizers (the asan step)
#   ./corvale.sh asan    the desktop tests built with AddressSanitizer + UndefinedBehaviorSanitizer
#                        (leak checks on) in build-asan
#   ./corvale.sh bench   build and print start-up time, peak memory and the frame-cost tables,
#                        the desktop's and then the browser edition's in headless Chromium,
#                        with the page's frames a second and its time to the first picture
#   ./corvale.sh web     install what is missing, build the browser edition build-web/corvale.html
#                        and the installable site build-web/site/ for a static web host
#   ./corvale.sh webtest build the browser edition and run its tests in headless Chromium
#   ./corvale.sh deb     build the Debian package build/corvale_<version>_<arch>.deb
# Installing packages needs root or sudo; it is skipped when everything is present.
set -eu
cd "$(dirname "$0")"

PACKAGES="build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev libfreetype-dev
libpng-dev libcairo2-dev libgtest-dev libgl1-mesa-dri libegl-mesa0 fonts-mplus fonts-morisawa-bizud-gothic lame
xvfb xdotool poppler-utils openbox x11-utils imagemagick desktop-file-utils
clang-14 libclang-rt-14-dev libzip-dev libexpat1-dev"

# The browser edition: the compiler, stb for fonts and PNG, and the browser its tests drive
# (through puppeteer-core from npm; Node.js's own build may bring npm along).
WEB_PACKAGES="emscripten libstb-dev python3 chromium nodejs"
command -v npm >/dev/null 2>&1 || WEB_PACKAGES="$WEB_PACKAGES npm"

install_packages() {
  missing=""
  for p in $PACKAGES ${WITH_WEB:+$WEB_PACKAGES}; do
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

build_web() {
  # emcc's optimiser finds Debian's acorn only through NODE_PATH. Its cache of system libraries
  # is built on first use.
  export NODE_PATH=/usr/share/nodejs
  env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
  env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
    cmake --build build-web -j"$(nproc)"
}

# The browser tests: puppeteer-core as locked in tests/web, installed into the build tree once
# per lock file, then every tests/web/*.test.mjs, one browser at a time.
install_browser_driver() {
  mkdir -p build-web/browser
  if ! cmp -s tests/web/package-lock.json build-web/browser/installed-lock.json; then
    cp tests/web/package.json tests/web/package-lock.json build-web/browser/
    (cd build-web/browser && npm ci --no-audit --no-fund --loglevel=error)
    cp tests/web/package-lock.json build-web/browser/installed-lock.json
  fi
}

test_web() {
  install_browser_driver
  node --test --test-concurrency=1 tests/web/
}

# The sanitizer tree is optimised lightly and keeps only line tables: it compiles much faster
# than a full debug build and its reports still name files and lines.
build_sanitized() {
  cmake -S . -B build-asan -DCORVALE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
  cmake --build build-asan -j"$(nproc)"
}

# Every desktop test again under the sanitizers, leak checks on. The options and the leak
# suppressions come with each test (tests/CMakeLists.txt, platform/base/desktop/sanitizer_build.cpp).
# The package test is left out: it would only package the instrumented build again.
test_sanitized() {
  build_sanitized
  (cd build-asan && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    ctest --output-on-failure -j"$(nproc)" -E '^deb_package$')
}

case "${1:-}" in
  run)
    install_packages
    build
    cd classroom
    exec ../build/corvale
    ;;
  test)
    WITH_WEB=1 install_packages
    build
    (cd build && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j"$(nproc)")
    # The browser edition from the same sources, and its tests in headless Chromium.
    build_web
    test_web
    test_sanitized
    ;;
  asan)
    install_packages
    test_sanitized
    ;;
  bench)
    WITH_WEB=1 install_packages
    build
    # Start-up and memory in a real (virtual) X window, against a bare SDL + GL window.
    (cd classroom && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
      ../build/startup_bench ../build/bare_window ../build/corvale_firstframe 15)
    # One process per window size: the offscreen surface keeps the size it was made with.
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/corvale_bench 640x480
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/corvale_bench 1920x1080
    # The same screens in headless Chromium.
    build_web
    env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
      cmake --build build-web --target corvale_bench_page -j"$(nproc)"
    install_browser_driver
    node bench/web_bench.mjs 640x480 1920x1080
    # The real page: frames a second on every screen against an empty page, and its time to the
    # first picture from file:// and as the installed site.
    node bench/web_fps.mjs 1920x1080
    ;;
  web)
    WITH_WEB=1 install_packages
    build_web
    echo "corvale: wrote build-web/corvale.html and the site build-web/site/"
    ;;
  webtest)
    WITH_WEB=1 install_packages
    build_web
    test_web
    ;;
  deb)
    install_packages
    build
    (cd build && cpack -G DEB)
    ls build/corvale_*.deb
    ;;
  *)
    echo "usage: $0 run|test|asan|bench|web|webtest|deb" >&2
    exit 2
    ;;
esac
