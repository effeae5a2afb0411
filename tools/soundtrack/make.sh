#!/bin/sh
# Regenerates resources/soundtrack.mp3: compiles the synthesiser, renders the WAVE, encodes it.
# Needs g++ and the Debian `lame` encoder; neither the build nor the tests run this.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="${1:-$root/resources/soundtrack.mp3}"
command -v lame >/dev/null 2>&1 || { echo "make.sh: lame is not installed (apt-get install lame)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# -ffp-contract=off keeps the arithmetic identical on machines with fused multiply-add.
g++ -std=c++17 -O2 -Wall -Wextra -ffp-contract=off -o "$work/soundtrack" "$here/soundtrack.cpp"
"$work/soundtrack" "$work/soundtrack.wav"
# CBR 224 kbit/s joint stereo, best quality search. -t leaves out the Xing/Info frame, so
# every frame in the file is audio: 3428 frames of 1152 samples for any decoder.
lame --quiet -t -m j -b 224 -q 0 --noreplaygain "$work/soundtrack.wav" "$out"
echo "wrote $out ($(wc -c <"$out") bytes)"
