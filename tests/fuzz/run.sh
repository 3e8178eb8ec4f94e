#!/bin/sh
# Builds the fuzz targets with clang (once; later runs rebuild only what changed) and fuzzes one
# of them for a bounded time from its committed seed corpus.
#   run.sh <source dir> <build dir> <target: roster|chart|table|xlsx> <seconds>
# A crash fails the run; libFuzzer's crash file is kept in <build dir>/artifacts. Commit it under
# tests/fuzz/regressions/<target>/ so the normal test run replays it from then on.
set -eu
src=$1
build=$2
target=$3
seconds=$4
mkdir -p "$build"
# The targets work in a scratch folder of their own: every path handed to them is absolute.
build=$(cd "$build" && pwd)
src=$(cd "$src" && pwd)
(
  flock 9
  if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$src/tests/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" -j2 >/dev/null
) 9>"$build/.lock"

work="$build/corpus-$target"
mkdir -p "$work" "$build/artifacts"
# -rss_limit_mb and -max_len keep one run within the machine's means; -timeout catches hangs.
exec "$src/tests/fuzz/in_scratch.sh" "$build/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
  "$work" "$src/tests/fuzz/corpus/$target" "$src/tests/fuzz/regressions/$target"
