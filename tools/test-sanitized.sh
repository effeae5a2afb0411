#!/usr/bin/env bash
# The hardened test run: the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
# (clang, build-asan/, with the fuzz targets), a short smoke run of every fuzz target, and the
# audio suite under ThreadSanitizer (build-tsan/). Prints how long each stage took.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
asan="${QV_ASAN_BUILD_DIR:-$root/build-asan}"
tsan="${QV_TSAN_BUILD_DIR:-$root/build-tsan}"
fuzz_seconds="${QV_FUZZ_SECONDS:-20}"
jobs="$(nproc)"

declare -a timings=()
stage_start=0
begin() { stage_start=$(date +%s); echo "== $1"; }
finish() {
  timings+=("$1=$(( $(date +%s) - stage_start ))s")
  echo "stage time: ${timings[-1]}"
}

"$root/tools/deps.sh"

begin "ASan + UBSan build (clang, fuzz targets included)"
CC=clang CXX=clang++ cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build "$asan" -j"$jobs"
finish asan_build

begin "the whole suite under ASan + UBSan"
(cd "$asan" && ctest --output-on-failure -j"$jobs" --timeout 900)
finish asan_suite

begin "fuzz smoke runs, ${fuzz_seconds} s each"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for binary in "$asan"/tests/fuzz/fuzz_*; do
  [[ -x "$binary" && ! -d "$binary" ]] || continue
  target="$(basename "$binary")"
  if ! "$root/tools/fuzz.sh" "$asan" "$target" "$fuzz_seconds" "$work/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    echo "fuzz target $target failed; its input is in the log above" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$work/$target.log" | sed "s/^/$target: /" || true
done
finish fuzz_smoke

begin "ThreadSanitizer build of the audio suite"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_BUILD_BENCH=OFF >/dev/null
mapfile -t audio_tests < <(cd "$tsan" && ctest -N -R audio | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build "$tsan" -j"$jobs" --target "${audio_tests[@]}"
finish tsan_build

begin "the audio suite under ThreadSanitizer"
(cd "$tsan" && ctest --output-on-failure -j"$jobs" --timeout 900 -R audio)
finish tsan_suite

echo "sanitizer stages: ${timings[*]}"
