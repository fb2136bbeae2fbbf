#!/usr/bin/env bash
# Makes the pictures of the viewer in this folder from the real program: the
# viewer runs on the demo card on a private X server (Xvfb), xdotool plays the
# user, and ffmpeg's x11grab takes each picture off the screen.
#   playback-playing.png, playback-paused.png, playback-full-screen.png
#   snapshot-menu.png, defog-before.png, defog-after.png
#   map.png (the map page over the drawn demo tiles, build/map-tiles)
# Usage: docs/screenshots/make.sh [OUT_DIR]   (default: this folder)
# ROAVIX_BUILD_DIR names the build (default build/), with the demo tiles made
# (target map_tiles). Needs Xvfb, xdotool and ffmpeg. The X server takes a
# free display number of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$top/docs/screenshots}" && cd "${1:-$top/docs/screenshots}" && pwd)
build=${ROAVIX_BUILD_DIR:-build}
[[ "$build" = /* ]] || build="$top/$build"
screen_w=1600 screen_h=1000
skin="$top/resources/skin/skin/skin.xml"
components="$top/src/skin/skin_components.h"

for tool in Xvfb xdotool ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "make.sh: $tool is needed" >&2; exit 1; }
done
[[ -x "$build/bin/roavix" ]] || { echo "make.sh: no viewer in $build/bin (build it first)" >&2; exit 1; }
[[ -f "$build/map-tiles/done" ]] || { echo "make.sh: no demo tiles in $build/map-tiles (build map_tiles first)" >&2; exit 1; }
card=$("$top/scripts/make-demo")

# A home of its own: no remembered window state, no settings of the user.
scratch=$(mktemp -d)
mkdir -p "$scratch/home/.config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
xvfb_pid="" viewer_pid=""
cleanup() {
  [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
[[ -s "$scratch/display" ]] || { echo "make.sh: Xvfb did not start" >&2; exit 1; }
display=:$(cat "$scratch/display")
export DISPLAY=$display

# x y w h of the window of the viewer whose size is W x H (the windows are
# told apart by their skin sizes).
window_of_size() {
  local want_w=$1 want_h=$2 id geometry
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$viewer_pid" "" 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry --shell "$id")
      eval "$geometry"
      if [[ "$WIDTH" == "$want_w" && "$HEIGHT" == "$want_h" ]]; then
        echo "$X $Y $WIDTH $HEIGHT"
        return 0
      fi
    done
    sleep 0.1
  done
  echo "make.sh: no window of ${want_w}x${want_h} came up" >&2
  return 1
}

# x y w h of a skin component in its window, as the skin places it; the
# component is named as in skin_components.h (kFrame, kDefog, ...).
component() {
  python3 - "$skin" "$components" "$1" <<'EOF'
import re, sys, xml.etree.ElementTree as ET
skin, components, name = sys.argv[1:]
ids = dict(re.findall(r'constexpr std::int32_t (k\w+) = 0x([0-9a-fA-F]+);', open(components).read()))
if name not in ids:
    sys.exit('make.sh: no component ' + name + ' in ' + components)
for item in ET.parse(skin).getroot().iter('item'):
    if int(item.findtext('id', '0'), 16) == int(ids[name], 16):
        loc, size = item.find('location'), item.find('size')
        print(loc.findtext('x'), loc.findtext('y'), size.findtext('width'), size.findtext('height'))
        break
else:
    sys.exit('make.sh: no component ' + name + ' in the skin')
EOF
}

# grab NAME X Y W H: that part of the screen as OUT_DIR/NAME.
grab() {
  ffmpeg -loglevel error -y -f x11grab -video_size "$4x$5" -i "$display+$2,$3" -frames:v 1 "$out/$1"
  echo "$out/$1"
}

pause() { sleep "$1"; }

# start_viewer: the viewer on the demo card, in the home of its own.
start_viewer() {
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_RUNTIME_DIR="$scratch/runtime" \
    QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy QTWEBENGINE_DISABLE_SANDBOX=1 \
    "$build/bin/roavix" "$card" >>"$scratch/viewer.log" 2>&1 &
  viewer_pid=$!
}

stop_viewer() {
  kill "$viewer_pid" 2>/dev/null
  wait "$viewer_pid" 2>/dev/null || true
  viewer_pid=""
}

start_viewer
read -r _ _ frame_w frame_h < <(component kFrame)
read -r frame_x frame_y _ _ < <(window_of_size "$frame_w" "$frame_h")

# The folder's first recording plays on its own.
pause 4
grab playback-playing.png 0 0 "$screen_w" "$screen_h"
xdotool mousemove $((frame_x + frame_w / 2)) $((frame_y + 200)) key space
pause 1
grab playback-paused.png 0 0 "$screen_w" "$screen_h"

# The snapshot menu, with its first item under the pointer.
xdotool key ctrl+s
pause 1
menu=$(xdotool search --onlyvisible --pid "$viewer_pid" "" 2>/dev/null | tail -1)
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
pause 0.5
grab snapshot-menu.png "$X" "$Y" "$WIDTH" "$HEIGHT"
xdotool key Escape
pause 0.5

# The defog dialog on the paused picture, then with the haze cleared.
read -r defog_x defog_y defog_w defog_h < <(component kDefog)
xdotool mousemove $((frame_x + defog_x + defog_w / 2)) $((frame_y + defog_y + defog_h / 2)) click 1
read -r _ _ dialog_w dialog_h < <(component kDefogDialog)
read -r dialog_x dialog_y _ _ < <(window_of_size "$dialog_w" "$dialog_h")
pause 1
grab defog-before.png "$dialog_x" "$dialog_y" "$dialog_w" "$dialog_h"
read -r slider_x slider_y slider_w slider_h < <(component kDefogStrength)
from_x=$((dialog_x + slider_x + 4)) at_y=$((dialog_y + slider_y + slider_h / 2))
xdotool mousemove "$from_x" "$at_y" mousedown 1
xdotool mousemove $((from_x + slider_w / 2)) "$at_y"
pause 0.3
xdotool mouseup 1
pause 3
grab defog-after.png "$dialog_x" "$dialog_y" "$dialog_w" "$dialog_h"
xdotool key Escape
pause 0.5

# Full screen: a double click on the picture, the pointer at the bottom so
# that the control panel shows.
xdotool mousemove $((frame_x + frame_w / 2)) $((frame_y + 200)) key space
pause 0.5
xdotool click --repeat 2 --delay 80 1
pause 1.5
xdotool mousemove $((screen_w / 2)) $((screen_h - 10))
pause 1.5
grab playback-full-screen.png 0 0 "$screen_w" "$screen_h"

# The map: the viewer once more, from a home that knows nothing, with the
# drawn demo tiles; the page in the map panel, after the first recording
# has played a while.
stop_viewer
rm -rf "$scratch/home"
mkdir -p "$scratch/home/.config/Roavix"
printf '[Settings]\nMap\\tileUrl=%s\n' "$build/map-tiles" >"$scratch/home/.config/Roavix/Roavix.conf"
start_viewer
read -r _ _ map_w map_h < <(component kMapPanel)
read -r map_x map_y _ _ < <(window_of_size "$map_w" "$map_h")
read -r page_x page_y page_w page_h < <(component kMapBrowser)
pause 8
grab map.png $((map_x + page_x)) $((map_y + page_y)) "$page_w" "$page_h"
