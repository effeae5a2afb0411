#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (extra arguments go to cmake).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/deps.sh"
builddir="${QV_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$builddir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$builddir" -j"$(nproc)"
