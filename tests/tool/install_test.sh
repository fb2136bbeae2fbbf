#!/usr/bin/env bash
# An install into a temporary prefix, moved elsewhere afterwards: the
# installed roavix-tool finds roavix-tool-full, the string bundle and the skin
# relative to itself, and names the places it looked in when a file is missing.
# Usage: install_test.sh BUILD_DIR (built whole: the install takes every file).
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }
mv "$work/prefix" "$work/moved"
tool=$work/moved/bin/roavix-tool
[[ -x $tool ]] || fail "no installed roavix-tool"
[[ -x $work/moved/bin/roavix ]] || fail "no installed roavix"
[[ -x $work/moved/libexec/roavix/roavix-tool-full ]] || fail "no installed roavix-tool-full in libexec/roavix"
for f in RoavixRes.rcc ResStorage.res ResStorage.key map/map.html; do
  [[ -f $work/moved/share/roavix/$f ]] || fail "share/roavix/$f not installed"
done

"$tool" --version | grep -q '^roavix-tool [0-9]' || fail "--version"
# play and defog are handed to roavix-tool-full in libexec/roavix.
"$tool" play --help | grep -q '^usage: roavix-tool play ' || fail "play --help (roavix-tool-full)"
# The string bundle under share/roavix.
mkdir "$work/card"
out=$("$tool" catalogue "$work/card") || fail "catalogue: $out"
grep -q '"rows"' <<<"$out" || fail "catalogue output: $out"
# The skin archive and its key under share/roavix.
QT_QPA_PLATFORM=offscreen "$tool" control-sheet "$work/controls.png" >/dev/null || fail "control-sheet"
[[ -s $work/controls.png ]] || fail "control-sheet wrote no picture"

# Missing files: a clear message on stderr naming every place looked in.
rm "$work/moved/share/roavix/RoavixRes.rcc"
if "$tool" catalogue "$work/card" >/dev/null 2>"$work/err"; then fail "catalogue without its bundle succeeded"; fi
grep -q "RoavixRes.rcc is missing (looked in: $work/moved/bin/RoavixRes.rcc, $work/moved/share/roavix/RoavixRes.rcc, " \
  "$work/err" || fail "missing bundle message: $(cat "$work/err")"
rm "$work/moved/libexec/roavix/roavix-tool-full"
if "$tool" play x.mp4 >/dev/null 2>"$work/err"; then fail "play without roavix-tool-full succeeded"; fi
grep -q "roavix-tool-full is missing (looked in: $work/moved/bin/roavix-tool-full, $work/moved/libexec/roavix/roavix-tool-full, " \
  "$work/err" || fail "missing full tool message: $(cat "$work/err")"
echo "installed and moved: every file found"
