#!/usr/bin/env bash
# Installs the framework (component dev) into a temporary prefix and builds against it what a
# user would, with nothing of the source tree on the include path: every installed header, the
# examples with their own CMakeLists.txt, an outside project (the sound example copied into a
# folder of its own with the guide's ten-line CMakeLists.txt) which then runs headless and
# records a second of itself, and a program built with quelvane.pc alone.
# Usage: test_installed_framework.sh <build folder> <source folder>
set -uo pipefail
build="$1" source="$2"
work="$(mktemp -d /tmp/qv-framework-XXXXXX)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# check <what> <log> <command...>: runs the command, prints its log when it fails.
check() {
  local what="$1" log="$2"
  shift 2
  if "$@" >"$log" 2>&1; then
    echo "ok: $what"
  else
    fail "$what"
    grep -E 'error|Error|warning|undefined|FAIL' "$log" | head -n 40 | sed 's/^/    /'
  fi
}

check "cmake --install --component dev" "$work/install.log" cmake --install "$build" --prefix "$prefix" --component dev
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# --- every installed header, in one program: none may need a header that was not installed ----
mkdir -p "$work/headers"
(cd "$prefix/include/quelvane" && find . -name '*.h' | sed 's|^\./|#include "|; s|$|"|' | sort) >"$work/headers/all.cpp"
echo 'int main() { return 0; }' >>"$work/headers/all.cpp"
cat >"$work/headers/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.23)
project(all_headers LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Quelvane REQUIRED)
add_executable(all_headers all.cpp)
target_link_libraries(all_headers PRIVATE Quelvane::Quelvane)
CMAKE
echo "    $(grep -c '#include' "$work/headers/all.cpp") headers installed"
check "configure a project including every installed header" "$work/headers.log" \
  cmake -S "$work/headers" -B "$work/headers/out" -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}"
check "every installed header compiles and links" "$work/headers-build.log" cmake --build "$work/headers/out"

# --- the examples, built against the install tree ----------------------------------------------
check "configure examples/ against the install" "$work/examples.log" \
  cmake -S "$source/examples" -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  "${launcher[@]}"
check "build the examples against the install" "$work/examples-build.log" cmake --build "$work/examples" -j2
# Their include paths lead into the prefix only (the source tree holds every private header).
leaks="$(grep -o -- '-I[^ ]*\|-isystem [^ ]*' "$work/examples/compile_commands.json" | grep -F -- "$source" | sort -u)"
[[ -z "$leaks" ]] && echo "ok: no include path of the examples leads into the source tree" ||
  fail "include paths into the source tree: $leaks"
for example in basic sound feedback; do
  [[ -x "$work/examples/$example" ]] || fail "no $example program"
done

# --- an outside project: the sound example in a folder of its own, with the guide's CMakeLists ---
mkdir -p "$work/outside"
cp "$source/examples/sound/sound.cpp" "$source/examples/sound/sample.mp3" "$work/outside/"
awk '/^```cmake project$/ { inside = 1; next } /^```/ { inside = 0 } inside' "$source/docs/guide.md" \
  >"$work/outside/CMakeLists.txt"
lines=$(wc -l <"$work/outside/CMakeLists.txt")
((lines > 0 && lines <= 12)) && echo "ok: the guide's project file has $lines lines" ||
  fail "the guide's project file has $lines lines"
check "configure the outside project" "$work/outside.log" \
  cmake -S "$work/outside" -B "$work/outside/out" -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}"
check "build the outside project" "$work/outside-build.log" cmake --build "$work/outside/out"
# Headless: no display, a sound driver that opens nothing; a second of it recorded.
if (cd "$work/outside" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=nothing \
    timeout 300 ./out/myshow --record "$work/outside/one.mp4" --seconds 1 >"$work/run.log" 2>&1); then
  if grep -q "^wrote $work/outside/one.mp4: 1.000 s, 640x360 at 60 fps, H.264/AAC in MP4, " "$work/run.log" &&
    file -b "$work/outside/one.mp4" | grep -q "ISO Media"; then
    echo "ok: the outside project runs headless: $(tail -n1 "$work/run.log")"
  else
    fail "the outside project's recording"
    sed 's/^/    /' "$work/run.log"
  fi
else
  fail "the outside project run headless"
  sed 's/^/    /' "$work/run.log"
fi

# --- without CMake: quelvane.pc ----------------------------------------------------------------
pcdir="$(dirname "$(find "$prefix" -name quelvane.pc | head -n1)")"
export PKG_CONFIG_PATH="$pcdir"
check "pkg-config knows quelvane $(pkg-config --modversion quelvane 2>/dev/null)" "$work/pc.log" \
  pkg-config --exists --print-errors quelvane
check "the basic example builds with pkg-config's flags alone" "$work/pc-build.log" \
  bash -c "${launcher:+ccache }c++ -std=c++17 -o '$work/basic-pc' '$source/examples/basic/basic.cpp' \$(pkg-config --cflags --libs quelvane)"

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
