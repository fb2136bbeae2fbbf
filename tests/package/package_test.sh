#!/usr/bin/env bash
# The Debian package of this build, as scripts/package makes it: lintian
# finds no error and no warning; its version is the program's; its desktop
# entry, AppStream metadata and icons pass their checks; unpacked into a
# temporary root (dpkg-deb -x) its programs run from there and find their
# helper and their files relative to themselves.
# Usage: package_test.sh BUILD_DIR RECORDING_FIXTURES (built whole).
set -euo pipefail
build=$1
fixtures=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
viewer=
cleanup() {
  local status=$?
  if [[ -n $viewer ]]; then
    kill -KILL "$viewer" 2>/dev/null
    wait "$viewer" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(ROAVIX_BUILD_DIR=$build "$top/scripts/package" --lintian 2>"$work/package.log") ||
  { cat "$work/package.log" >&2; fail "scripts/package --lintian"; }
cat "$work/package.log" >&2
version=$("$build/bin/roavix-tool" --version | sed -n 's/^roavix-tool //p')
[[ $(basename "$deb") == "roavix_${version}_$(dpkg --print-architecture).deb" ]] || fail "package name $deb"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
zcat "$build/resources/desktop/changelog.gz" | head -1 | grep -qF "roavix ($version)" || fail "changelog's version"
# The libraries' packages come from dpkg-shlibdeps, Leaflet by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for pkg in libjs-leaflet libc6 libqt6widgets6 libqt6webenginewidgets6 libavcodec59 libsdl2-2.0-0 \
           libopencv-imgproc406 libzip4 libtinyxml2-9; do
  grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/roavix usr/bin/roavix-tool usr/libexec/roavix/roavix-tool-full; do
  [[ -x $root/$f ]] || fail "$f is not in the package"
done
[[ ! -e $root/usr/bin/roavix-tool-full ]] || fail "roavix-tool-full in /usr/bin"
for f in RoavixRes.rcc ResStorage.res ResStorage.key map/map.html map/map.js; do
  [[ -f $root/usr/share/roavix/$f ]] || fail "usr/share/roavix/$f is not in the package"
done
# Leaflet is Debian's: the page's leaflet/ is a link into libjs-leaflet.
[[ $(readlink "$root/usr/share/roavix/map/leaflet") == ../../javascript/leaflet ]] ||
  fail "map/leaflet: $(readlink "$root/usr/share/roavix/map/leaflet" || echo 'not a link')"
for size in 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/roavix.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "icon $size: $(file -b "$icon")"
done
desktop-file-validate "$root/usr/share/applications/roavix.desktop" || fail "desktop-file-validate"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" || { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo's release is not $version"
for page in roavix roavix-tool; do
  man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null | grep . && fail "man $page.1 warns"
  zcat "$root/usr/share/man/man1/$page.1.gz" | head -1 | grep -qF "\"Roavix $version\"" || fail "$page.1's version"
done
bash -n "$root/usr/share/bash-completion/completions/roavix-tool" || fail "bash completion's syntax"

# The unpacked programs, as installed: Leaflet where the dependency puts it.
ln -s /usr/share/javascript "$root/usr/share/javascript"
[[ -f $root/usr/share/roavix/map/leaflet/leaflet.js ]] || fail "map/leaflet/leaflet.js does not resolve"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME"
bin=$root/usr/bin
[[ $("$bin/roavix" --version) == "roavix $version" ]] || fail "roavix --version"
[[ $("$bin/roavix-tool" --version) == "roavix-tool $version" ]] || fail "roavix-tool --version"
"$bin/roavix-tool" --help | grep -q '^  play ' || fail "roavix-tool --help (from roavix-tool-full) lists no play"
card=$work/card
mkdir "$card"
for name in 0101123000012.mp4 20140101_123300.avi 20140101_123300.DAT; do ln -s "$fixtures/$name" "$card/$name"; done
out=$("$bin/roavix-tool" catalogue "$card") || fail "catalogue: $out"
[[ $(grep -c '"key":' <<<"$out") == 2 ]] || fail "catalogue rows: $out"
# play runs in roavix-tool-full, which finds the string bundle from libexec/roavix/.
out=$("$bin/roavix-tool" play "$card/0101123000012.mp4" --seconds 1 2>"$work/play.log") ||
  { cat "$work/play.log" >&2; fail "play: $out"; }
grep -qE '"picturesShown": *[1-9]' <<<"$out" || fail "play showed no picture: $out"
QT_QPA_PLATFORM=offscreen "$bin/roavix-tool" control-sheet "$work/controls.png" >/dev/null || fail "control-sheet"
[[ -s $work/controls.png ]] || fail "control-sheet wrote no picture"

# The viewer: the skin, the strings and the map page from usr/share/roavix.
ROAVIX_DIALOGS=log QT_LOGGING_RULES="roavix.view.debug=true" \
  "$bin/roavix" "$card" 2>"$work/viewer.log" &
viewer=$!
for _ in $(seq 300); do
  grep -q "list rows after adding" "$work/viewer.log" && break
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.1
done
grep -q "list rows after adding $card : 2" "$work/viewer.log" || { cat "$work/viewer.log" >&2; fail "the viewer did not list the card"; }
grep -q "dialog message" "$work/viewer.log" && { cat "$work/viewer.log" >&2; fail "the viewer showed a message"; }
kill -0 "$viewer" || fail "the viewer ended"
# SIGTERM ends it as its close button does.
kill -TERM "$viewer"
for _ in $(seq 200); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer" 2>/dev/null && fail "the viewer did not end on SIGTERM"
status=0
wait "$viewer" || status=$?
viewer=
[[ $status == 0 ]] || fail "the viewer ended with $status on SIGTERM"
echo "package $(basename "$deb"): lintian clean, unpacked programs run"
