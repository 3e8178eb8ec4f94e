#!/bin/sh
# The .deb a teacher installs: built by cpack from this build, it names the packages the
# program needs (so apt brings them in), holds the program, launcher, desktop entry, icon and
# shared files at their places under /usr, and is filed under education.
#   deb_package.sh <build folder>
set -u
build=$1
work=$(mktemp -d /tmp/corvale-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/corvale_*_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { ls "$work"; fail "no corvale_<version>_<arch>.deb"; }

[ "$(dpkg-deb -f "$deb" Package)" = corvale ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "section: $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
# The libraries it links, and OpenGL with Mesa's drivers, which libepoxy loads at run time.
for p in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libepoxy0 libfreetype6 libpng16-16 libgl1 \
  libgl1-mesa-dri; do
  printf '%s\n' "$depends" | sed 's/, /\n/g' | sed 's/ .*//' | grep -qxF "$p" || fail "Depends lacks $p: $depends"
done

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/corvale ./usr/libexec/corvale/corvale ./usr/share/applications/corvale.desktop \
  ./usr/share/icons/hicolor/48x48/apps/corvale.png ./usr/share/icons/hicolor/256x256/apps/corvale.png \
  ./usr/share/corvale/tovalo_app_logo.png; do
  echo "$contents" | grep -q " $f\$" || fail "the package lacks $f"
done
exit 0
