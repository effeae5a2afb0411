#!/usr/bin/env bash
# Runs one libFuzzer target of a QV_FUZZ build for a number of seconds, starting from its seed
# corpus: tools/fuzz.sh BUILD_DIR TARGET SECONDS [WORK_DIR]. New inputs go to WORK_DIR (a
# scratch folder, never the repository's corpus); a crash, leak, timeout or out-of-memory input
# is written there as crash-*/leak-*/timeout-*/oom-* and the script fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if (($# < 3)); then
  echo "usage: $0 BUILD_DIR TARGET SECONDS [WORK_DIR]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
target="$2"
seconds="$3"
work="${4:-$build/fuzz-work/$target}"
binary="$build/tests/fuzz/$target"
seeds="$root/tests/fuzz/corpus/$target"
[[ -x "$binary" ]] || { echo "no fuzz target $binary (configure with CC=clang CXX=clang++ -DQV_FUZZ=ON)" >&2; exit 2; }
mkdir -p "$work/corpus" "$work/artifacts"

export LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# ASan keeps freed blocks in a quarantine of 256 MB by default, which alone would fill half of
# the memory limit; 64 MB still catches uses after free of the last inputs.
export ASAN_OPTIONS="quarantine_size_mb=64"
export SDL_AUDIODRIVER=dummy
# Mesa's driver stays mapped so that its own blocks can be told from ours (see tools/lsan-suppressions.txt).
driver="$(find /usr/lib/*/dri /usr/lib64/dri -maxdepth 1 -name swrast_dri.so 2>/dev/null | head -n 1 || true)"
if [[ -n "$driver" ]]; then export LD_PRELOAD="$driver"; fi

# The limits every run uses: 512 MB of memory, 25 s for one input (wall-clock time, so it
# leaves room for a loaded machine; no input comes near it on an idle one).
"$binary" -rss_limit_mb=512 -timeout=25 -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
