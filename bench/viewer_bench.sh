#!/usr/bin/env bash
# The viewer's playback on a screen: the program's own window (frame, view,
# engine, video window) under xvfb-run, against the yardstick of playback
# cost and the headless engine, on one camera-format 1080p30 recording.
#   1. FFmpeg's decode + scale to 1280x720 BGRA (the yardstick);
#   2. roavix-tool play at 1x and 4x (the engine alone, offscreen);
#   3. viewer_play_bench at 1x, at 4x and with 10 seeks (every picture painted
#      by the video window on the X screen);
#   4. mpv with its X11 output at 4x when mpv is installed.
# Usage: bench/viewer_bench.sh [BUILD_DIR] [SECONDS]  (default: build, 60 s)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
recording=$work/0101123000012.mp4
echo "making a ${seconds} s camera-format recording (12 Mbit/s)..." >&2
"$build/tools/bin/camera_writer" --seconds "$seconds" --bitrate 12000000 "$recording" >/dev/null
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$recording")
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} QTWEBENGINE_DISABLE_SANDBOX=1
screen=(xvfb-run -a -s "-screen 0 1920x1080x24")

yardstick=$(ffmpeg -hide_banner -nostdin -benchmark -i "$recording" -an \
  -vf scale=1280:720:flags=fast_bilinear,format=bgra -f null - 2>&1 |
  sed -n 's/.*utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' | awk '{print $1 + $2}')

# CPU seconds (user + system) of a command; its stdout to $2.
cpu_of() {
  local out=$1
  shift
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >"$out" 2>"$work/err"
  awk '{print $1 + $2}' "$work/time"
}
tool1=$(cpu_of "$work/tool1.json" "$build/bin/roavix-tool" play "$recording")
tool4=$(cpu_of "$work/tool4.json" "$build/bin/roavix-tool" play "$recording" --speed 4)
run_viewer() { QT_QPA_PLATFORM=xcb "${screen[@]}" "$build/bin/viewer_play_bench" "$recording" "$@" 2>>"$work/viewer.err"; }
run_viewer >"$work/view1.json"
run_viewer --speed 4 >"$work/view4.json"
run_viewer --seeks 10 >"$work/seeks.json"
mpv4=""
if command -v mpv >/dev/null; then
  mpv4=$(cpu_of /dev/null "${screen[@]}" mpv --no-config --ao=null --vo=x11 --geometry=1280x720 --speed=4 "$recording")
fi

python3 - "$duration" "$yardstick" "$tool1" "$tool4" "$mpv4" "$work" <<'PY'
import json, sys
duration, yardstick, tool1, tool4 = map(float, sys.argv[1:5])
mpv, work = sys.argv[5], sys.argv[6]
load = lambda name: json.load(open(f"{work}/{name}.json"))
base = yardstick / duration
print(f"recording: {duration:.1f} s, 1080p30; yardstick (ffmpeg decode + scale BGRA): {base:.3f} CPU s per media s")
for name, cpu, r in (("engine alone 1x (roavix-tool play)", tool1, load("tool1")),
                     ("engine alone 4x (roavix-tool play)", tool4, load("tool4"))):
    print(f"{name}: effective speed {r['effectiveSpeed']:.3f}, shown {r['picturesShown']}, "
          f"CPU {cpu / duration / base:.2f}x the yardstick")
for name, r in (("viewer window 1x", load("view1")), ("viewer window 4x", load("view4"))):
    print(f"{name}: start {r['startSeconds']:.3f} s, effective speed {r['effectiveSpeed']:.3f}, "
          f"shown {r['picturesShown']} painted {r['picturesPainted']}, "
          f"CPU {r['cpuPerMediaSecond'] / base:.2f}x the yardstick, end seen {r['endSeen']}")
s = load("seeks")
print(f"viewer window seeks: {s['seeks']} seeks, slider release -> picture painted "
      f"median {s['seekLatencyMedianMs']:.0f} ms, worst {s['seekLatencyWorstMs']:.0f} ms")
if mpv:
    print(f"mpv --vo=x11 4x: CPU {float(mpv) / duration / base:.2f}x the yardstick")
else:
    print("mpv: not installed, no peer figures")
PY
