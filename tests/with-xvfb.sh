#!/usr/bin/env bash
# Runs a command under its own Xvfb on a free display number, then stops the server.
set -euo pipefail
fifo="$(mktemp -u)"
mkfifo "$fifo"
# -noreset: the server would otherwise reset whenever its last client leaves, and a
# connection made during the reset is dropped.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null || true; wait $xpid 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 display <"$fifo"
export DISPLAY=":$display"
unset SDL_VIDEODRIVER
"$@"
