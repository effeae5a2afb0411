#!/bin/sh
# Writes examples/sound/sample.mp3: two bars (4 s, from the start of the climax at 60 s) of the
# soundtrack, re-encoded at 128 kbit/s. Needs ffmpeg with libmp3lame; neither the build nor the
# tests run this: the sample is committed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="${1:-$root/examples/sound/sample.mp3}"
command -v ffmpeg >/dev/null 2>&1 || { echo "make-sample.sh: ffmpeg is not installed (apt-get install ffmpeg)" >&2; exit 1; }
# The music starts 25 ms (the encoder's delay) into the decoded soundtrack, so bar 30 does too.
ffmpeg -v error -y -ss 60.025 -t 4 -i "$root/resources/soundtrack.mp3" -map_metadata -1 -bitexact \
    -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 "$out"
echo "wrote $out ($(wc -c <"$out") bytes)"
