#!/usr/bin/env bash
# Installs the build's program into a temporary prefix and checks every installed file with its
# validator, then makes the Debian packages with cpack (quelvane, and quelvane-dev with the
# framework) and checks their files, their Depends and lintian's verdict.
# Usage: test_install_package.sh <build folder> <application id> <version> <release date>
set -uo pipefail
build="$1" id="$2" version="$3" released="$4"
work="$(mktemp -d /tmp/qv-install-XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# check <what> <command...>: runs the command, prints its output when it fails.
check() {
  local what="$1"
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "ok: $what"
  else
    fail "$what"
    sed 's/^/    /' "$work/out"
  fi
}
# same <what> <expected> <actual>
same() {
  if [[ "$2" == "$3" ]]; then
    echo "ok: $1"
  else
    fail "$1"
    diff <(echo "$2") <(echo "$3") | sed 's/^/    /'
  fi
}

for tool in cmake cpack desktop-file-validate appstreamcli man rsvg-convert file dpkg-deb dpkg-parsechangelog \
  lintian objdump ldconfig pkg-config; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/deps.sh installs it)"; exit 1; }
done

# --- cmake --install into a prefix ---------------------------------------------------------------
prefix="$work/prefix"
check "cmake --install --component runtime" cmake --install "$build" --prefix "$prefix" --component runtime
desktop="share/applications/$id.desktop"
metainfo="share/metainfo/$id.metainfo.xml"
svg="share/icons/hicolor/scalable/apps/$id.svg"
png="share/icons/hicolor/256x256/apps/$id.png"
manpage="share/man/man6/quelvane.6"
installed="bin/quelvane
$desktop
$svg
$png
$metainfo
$manpage
share/doc/quelvane/copyright
share/doc/quelvane/changelog"
same "installed files" "$(sort <<<"$installed")" "$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"

check "bin/quelvane is an executable program" bash -c "test -x '$prefix/bin/quelvane' && file -b '$prefix/bin/quelvane' | grep -q '^ELF'"

check "desktop-file-validate" desktop-file-validate "$prefix/$desktop"
same "desktop entry names the icon by the id" "Icon=$id" "$(grep '^Icon=' "$prefix/$desktop")"

check "appstreamcli validate --no-net" appstreamcli validate --no-net "$prefix/$metainfo"
same "metainfo id" "<id>$id</id>" "$(grep -o '<id>[^<]*</id>' "$prefix/$metainfo")"
same "metainfo launches the desktop entry" "$id.desktop" \
  "$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$prefix/$metainfo")"
same "metainfo's newest release is this version" "version=\"$version\" date=\"$released\"" \
  "$(grep -o -m1 'version="[^"]*" date="[^"]*"' "$prefix/$metainfo")"
check "metainfo has a description and a screenshot caption" \
  bash -c "grep -q '<description>' '$prefix/$metainfo' && grep -q '<caption>[^<]' '$prefix/$metainfo'"

# man --warnings prints groff's warnings on standard error and still succeeds: none may appear.
MANWIDTH=200 LC_ALL=C.UTF-8 man --warnings -l "$prefix/$manpage" >"$work/man.txt" 2>"$work/man.err"
same "man --warnings -l prints no warnings" "" "$(cat "$work/man.err")"
missing=""
for option in -h --help --version --list-modes -m --mode -w --windowed --display --seconds --no-sound --controls \
  --record --size --fps --crf --preset; do
  grep -q -- "$option\b" "$work/man.txt" || missing+=" $option"
done
same "manual page lists every option" "" "$missing"
check "manual page names this version" grep -q "Quelvane $version" "$work/man.txt"

check "SVG icon renders" rsvg-convert -o "$work/svg.png" "$prefix/$svg"
same "PNG icon is 256 x 256" "PNG image data, 256 x 256" "$(file -b "$prefix/$png" | cut -d, -f1,2)"

changelog="$prefix/share/doc/quelvane/changelog"
same "changelog's newest entry is this version" "$version" "$(dpkg-parsechangelog -l "$changelog" -S Version)"
same "changelog's newest entry has the release date" "$released" \
  "$(date -u -d "$(dpkg-parsechangelog -l "$changelog" -S Date)" +%F)"

# --- cpack -G DEB -------------------------------------------------------------------------------
arch="$(dpkg --print-architecture)"
deb="$work/package/quelvane_${version}_${arch}.deb"
check "cpack -G DEB" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package"
if [[ ! -f "$deb" ]]; then
  fail "no $(basename "$deb")"
  ls "$work/package" 2>/dev/null | sed 's/^/    /'
  echo "$failures failed"
  exit 1
fi

packaged="usr/games/quelvane
usr/$desktop
usr/$svg
usr/$png
usr/$metainfo
usr/$manpage.gz
usr/share/doc/quelvane/copyright
usr/share/doc/quelvane/changelog.gz"
same "package files" "$(sort <<<"$packaged")" \
  "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./||' | sort)"
same "package name" "quelvane" "$(dpkg-deb -f "$deb" Package)"
same "package version" "$version" "$(dpkg-deb -f "$deb" Version)"
same "package section" "games" "$(dpkg-deb -f "$deb" Section)"
check "package has a maintainer" bash -c "dpkg-deb -f '$deb' Maintainer | grep -q '<.*@.*>'"
check "package has a short and a long description" bash -c "test \"\$(dpkg-deb -f '$deb' Description | wc -l)\" -ge 3"

# Depends names the package of every shared library the program links.
depends="$(dpkg-deb -f "$deb" Depends)"
depended="$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')"
unlisted=""
dpkg-deb -x "$deb" "$work/root"
for lib in $(objdump -p "$work/root/usr/games/quelvane" | awk '/NEEDED/ {print $2}'); do
  path="$(ldconfig -p | awk -v lib="$lib" '$1 == lib {print $NF; exit}')"
  owner=""
  for candidate in "$path" "/usr$path" "${path#/usr}" "$(readlink -f "$path")"; do
    owner="$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1)"
    [[ -n "$owner" ]] && break
  done
  if [[ -z "$owner" ]]; then
    unlisted+=" $lib(no package)"
  elif ! grep -qxF "$owner" <<<"$depended"; then
    unlisted+=" $owner($lib)"
  fi
done
same "Depends covers every linked library" "" "$unlisted"
echo "    Depends: $depends"

check "packaged desktop entry is valid" desktop-file-validate "$work/root/usr/$desktop"
check "packaged metainfo is valid" appstreamcli validate --no-net "$work/root/usr/$metainfo"
man --warnings -l "$work/root/usr/$manpage.gz" >/dev/null 2>"$work/man.err"
same "packaged manual page has no warnings" "" "$(cat "$work/man.err")"

# --- the quelvane-dev package: what `cmake --install --component dev` puts in place ------------
devdeb="$work/package/quelvane-dev_${version}_${arch}.deb"
check "cmake --install --component dev" cmake --install "$build" --prefix "$work/dev" --component dev
if [[ -f "$devdeb" ]]; then
  same "dev package files" \
    "$(cd "$work/dev" && find . -type f | sed 's|^\./|usr/|; s|/changelog$|/changelog.gz|' | sort)" \
    "$(dpkg-deb -c "$devdeb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./||' | sort)"
  same "dev package name" "quelvane-dev" "$(dpkg-deb -f "$devdeb" Package)"
  same "dev package section" "libdevel" "$(dpkg-deb -f "$devdeb" Section)"
  check "dev package has a short and a long description" \
    bash -c "test \"\$(dpkg-deb -f '$devdeb' Description | wc -l)\" -ge 3"
  # Depends names the package of every pkg-config module quelvane.pc requires.
  devdepends="$(dpkg-deb -f "$devdeb" Depends | tr ',' '\n' | awk '{print $1}')"
  pc="$(find "$work/dev" -name quelvane.pc)"
  unlisted=""
  for module in $(sed -n 's/^Requires: //p' "$pc"); do
    owner="$(dpkg -S "$(pkg-config --variable=pcfiledir "$module")/$module.pc" 2>/dev/null | head -n1 | cut -d: -f1)"
    grep -qxF "${owner:-none}" <<<"$devdepends" || unlisted+=" $module(${owner:-no package})"
  done
  same "dev package Depends covers every module quelvane.pc requires" "" "$unlisted"
else
  fail "no $(basename "$devdeb")"
fi

start=$(date +%s)
lintian --pedantic --display-info "$deb" "$devdeb" >"$work/lintian.txt" 2>&1
echo "    lintian took $(($(date +%s) - start)) s:"
sed 's/^/    /' "$work/lintian.txt"
same "lintian reports no error" "" "$(grep '^E:' "$work/lintian.txt")"

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
