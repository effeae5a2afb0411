#!/usr/bin/env bash
# Builds every code block of the guide marked as a program (a fence opening with "```cpp program")
# against the framework installed into a temporary prefix, as a reader's own project would, and
# runs the ones marked "```cpp program run" headless: each must end with status 0.
# Usage: test_guide_programs.sh <build folder> <guide>
set -uo pipefail
build="$1" guide="$2"
work="$(mktemp -d /tmp/qv-guide-XXXXXX)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component dev >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: cmake --install --component dev"; exit 1; }

# Each block becomes program_<n>.cpp; blocks to run are listed in run.txt.
mkdir -p "$work/project"
awk -v dir="$work/project" '
  /^```cpp program( run)?$/ { n++; file = sprintf("%s/program_%d.cpp", dir, n); inside = 1;
                              if ($3 == "run") print "program_" n >> (dir "/run.txt"); next }
  /^```/ && inside { inside = 0; close(file); next }
  inside { print > file }' "$guide"
count=$(ls "$work/project"/program_*.cpp 2>/dev/null | wc -l)
if ((count == 0)); then
  echo "FAIL: no program blocks in $guide"
  exit 1
fi
{
  echo 'cmake_minimum_required(VERSION 3.23)'
  echo 'project(guide_programs LANGUAGES C CXX)'
  echo 'set(CMAKE_CXX_STANDARD 17)'
  echo 'find_package(Quelvane REQUIRED)'
  for f in "$work/project"/program_*.cpp; do
    name="$(basename "$f" .cpp)"
    echo "add_executable($name $name.cpp)"
    echo "target_link_libraries($name PRIVATE Quelvane::Quelvane)"
  done
} >"$work/project/CMakeLists.txt"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if ! cmake -S "$work/project" -B "$work/out" -DCMAKE_PREFIX_PATH="$work/prefix" "${launcher[@]}" \
    >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "FAIL: configuring the guide's programs"
  exit 1
fi
failures=0
for f in "$work/project"/program_*.cpp; do
  name="$(basename "$f" .cpp)"
  if cmake --build "$work/out" --target "$name" >"$work/$name.log" 2>&1; then
    echo "ok: $name builds ($(head -c 60 <(grep -m1 '^class\|^int main' "$f")))"
  else
    echo "FAIL: $name does not build:"
    sed 's/^/    /' "$f" | head -n 60
    grep -E 'error|warning' "$work/$name.log" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
done
for name in $(cat "$work/project/run.txt" 2>/dev/null); do
  if SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 timeout 120 "$work/out/$name" \
      >"$work/$name.out" 2>&1; then
    echo "ok: $name runs headless and ends with 0: $(tr '\n' ' ' <"$work/$name.out")"
  else
    echo "FAIL: $name run headless:"
    sed 's/^/    /' "$work/$name.out"
    failures=$((failures + 1))
  fi
done
if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "all $count program blocks build"
