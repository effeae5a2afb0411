#!/usr/bin/env bash
# Writes the application icon as SVG: a ring of faint balls on black, each trailing a swirl of
# fainter, smaller copies turned and drawn closer to the centre, as the show's feedback does.
# Usage: tools/icon/make-icon.sh [output.svg]   (default: desktop/org.quelvane.Quelvane.svg)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/desktop/org.quelvane.Quelvane.svg}"

awk -v balls=8 -v ringRadius=80 -v ballRadius=12 -v copies=48 -v turn=-5 -v shrink=0.95 '
function fmt(x) { return sprintf("%.4g", x) }
BEGIN {
    c = 128
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<!-- Quelvane: a ring of faint balls and their swirling trails. Written by tools/icon/make-icon.sh. -->"
    print "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    print "     width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">"
    print "  <defs>"
    print "    <radialGradient id=\"glow\">"
    print "      <stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"1\"/>"
    print "      <stop offset=\"0.55\" stop-color=\"#f4f6ff\" stop-opacity=\"0.75\"/>"
    print "      <stop offset=\"1\" stop-color=\"#e8ecff\" stop-opacity=\"0\"/>"
    print "    </radialGradient>"
    print "    <radialGradient id=\"night\" cx=\"0.5\" cy=\"0.5\" r=\"0.7\">"
    print "      <stop offset=\"0\" stop-color=\"#14141c\"/>"
    print "      <stop offset=\"1\" stop-color=\"#000000\"/>"
    print "    </radialGradient>"
    printf "    <circle id=\"ball\" cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"url(#glow)\"/>\n", c + ringRadius, c, ballRadius
    print "    <g id=\"ring\">"
    for (i = 0; i < balls; ++i)
        printf "      <use xlink:href=\"#ball\" transform=\"rotate(%s %s %s)\"/>\n", fmt(360 * i / balls), c, c
    print "    </g>"
    print "  </defs>"
    print "  <rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"44\" fill=\"url(#night)\"/>"
    # The oldest, smallest and faintest copies first, so the ring itself lies on top.
    for (k = copies; k >= 1; --k) {
        s = shrink ^ k
        printf "  <use xlink:href=\"#ring\" opacity=\"%s\" transform=\"translate(%s %s) rotate(%s) scale(%s) translate(%s %s)\"/>\n",
            fmt(0.35 * 0.95 ^ k), c, c, fmt(turn * k), fmt(s), -c, -c
    }
    print "  <use xlink:href=\"#ring\" opacity=\"0.9\"/>"
    print "</svg>"
}' > "$out"
echo "wrote $out"
