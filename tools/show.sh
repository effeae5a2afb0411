#!/usr/bin/env bash
# Builds Quelvane and starts the show.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build.sh"
exec "${QV_BUILD_DIR:-$root/build}/quelvane" "$@"
