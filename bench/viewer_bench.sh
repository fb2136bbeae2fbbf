#!/usr/bin/env bash
# The viewer's playback on a screen beside mpv, in one run on one X server
# (Xvfb, started here), on a generated camera-format 1080p30 12 Mbit/s
# recording with a GPS track and on a 10 s one. Rows, viewer and mpv
# interleaved:
#   1. FFmpeg's decode + scale to 1280x720 BGRA (the yardstick);
#   2. the engine alone (roavix-tool play, offscreen) at 1x through SDL's disk
#      audio driver (audio-video difference) and at 4x;
#   3. 1x on PIN6's cores: the viewer with its map following the route over
#      tiles from a tile folder, mpv --vo=x11 at the viewer's video area size,
#      the viewer with the map panel closed; CPU of the whole process tree and
#      of the X server over the play;
#   4. 4x: the viewer on both recordings (pictures painted), mpv on the long one;
#   5. seeks (SEEKS, 40): slider release -> target picture painted in the
#      viewer, command -> playback-restart in mpv, on PIN6's and PIN2's cores;
#   6. the viewer paused and with nothing open (CPU over 10 s once settled, and over
#      the 10 s before, while the web engine settles after its page loaded).
# Usage: bench/viewer_bench.sh [BUILD_DIR] [SECONDS]  (default: build, 60 s)
# Environment: PIN6 (default 0-5), PIN2 (default 0-1), SEEKS (default 40).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
seconds=${2:-60}
pin6=${PIN6:-0-5}
pin2=${PIN2:-0-1}
seeks=${SEEKS:-40}
work=$(mktemp -d)
xpid=""
cleanup() {
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
recording=$work/0101123000012.mp4
short=$work/0101123200012.mp4
echo "making a ${seconds} s and a 10 s camera-format recording (12 Mbit/s)..." >&2
"$build/tools/bin/camera_writer" --seconds "$seconds" --bitrate 12000000 "$recording" >/dev/null
"$build/tools/bin/camera_writer" --seconds 10 --bitrate 12000000 "$short" >/dev/null
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$recording")
short_duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$short")
tiles=$build/map-tiles
if [[ ! -d "$tiles" ]]; then
  tiles=$work/tiles
  "$build/tools/bin/make_tiles" "$tiles" >/dev/null
fi

# The program's settings, runtime folder and single-instance socket of its own.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb

taskset -c "$pin6" Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
tick=$(getconf CLK_TCK)
xcpu() { awk -v t="$tick" '{print ($14 + $15) / t}' "/proc/$xpid/stat"; }
pin_x() { taskset -a -p -c "$1" "$xpid" >/dev/null; }

yardstick=$(ffmpeg -hide_banner -nostdin -benchmark -i "$recording" -an \
  -vf scale=1280:720:flags=fast_bilinear,format=bgra -f null - 2>&1 |
  sed -n 's/.*utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' | awk '{print $1 + $2}')

# CPU seconds (user + system) of a command and of the X server over it; its
# stdout to $1.
cpu_of() {
  local out=$1
  shift
  local x0
  x0=$(xcpu)
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >"$out" 2>>"$work/err"
  echo "$(awk '{print $1 + $2}' "$work/time") $(awk -v a="$x0" -v b="$(xcpu)" 'BEGIN {print b - a}')"
}
viewer() {  # output name, pinned cores, arguments
  local out=$1 cores=$2
  shift 2
  taskset -c "$cores" "$build/bin/viewer_play_bench" "$@" --x-pid "$xpid" >"$work/$out.json" 2>>"$work/viewer.err"
}
mpv_play() {  # name, speed, recording: CPU of mpv and of the X server
  cpu_of /dev/null taskset -c "$pin6" mpv --no-config --ao=null --vo=x11 --geometry="$geometry" --speed="$2" \
    "$3" >"$work/$1.cpu"
}
mpv_seeks() {  # name, cores
  taskset -c "$2" python3 "$top/bench/mpv_seeks.py" "$recording" exact "$seeks" "$work" "$geometry" 0.5 \
    >"$work/$1.json" 2>>"$work/err"
}

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null cpu_of "$work/tool1.json" \
  "$build/bin/roavix-tool" play "$recording" >"$work/tool1.cpu"
cpu_of "$work/tool4.json" "$build/bin/roavix-tool" play "$recording" --speed 4 >"$work/tool4.cpu"

viewer view1map "$pin6" "$recording" --tiles "$tiles"
geometry=$(python3 -c "import json; r = json.load(open('$work/view1map.json')); print(f\"{r['videoWidth']}x{r['videoHeight']}\")")
mpv_play mpv1 1 "$recording"
viewer view1nomap "$pin6" "$recording" --tiles "$tiles" --no-map
viewer view4 "$pin6" "$recording" --tiles "$tiles" --speed 4
mpv_play mpv4 4 "$recording"
viewer view4short "$pin6" "$short" --tiles "$tiles" --speed 4
viewer seeks6 "$pin6" "$recording" --tiles "$tiles" --seeks "$seeks"
mpv_seeks mpvseeks6 "$pin6"
pin_x "$pin2"
viewer seeks2 "$pin2" "$recording" --tiles "$tiles" --seeks "$seeks"
mpv_seeks mpvseeks2 "$pin2"
pin_x "$pin6"
viewer paused "$pin6" "$recording" --tiles "$tiles" --paused 10
viewer idle "$pin6" "$recording" --tiles "$tiles" --idle 10

python3 - "$duration" "$short_duration" "$yardstick" "$work" "$geometry" "$seeks" <<'PY'
import json, sys
duration, short_duration, yardstick = map(float, sys.argv[1:4])
work, geometry, seeks = sys.argv[4], sys.argv[5], int(sys.argv[6])
load = lambda name: json.load(open(f"{work}/{name}.json"))
cpus = lambda name: [float(v) for v in open(f"{work}/{name}.cpu").read().split()]
base = yardstick / duration
print(f"recordings: {duration:.1f} s and {short_duration:.1f} s, 1080p30 12 Mbit/s; video area {geometry}")
print(f"yardstick (ffmpeg decode + scale to 1280x720 BGRA): {base:.3f} CPU s per media s")
for name, key in (("engine alone 1x, SDL disk audio", "tool1"), ("engine alone 4x", "tool4")):
    r, (cpu, _) = load(key), cpus(key)
    print(f"{name}: effective speed {r['effectiveSpeed']:.3f}, shown {r['picturesShown']}, "
          f"CPU {cpu / duration / base:.2f}x the yardstick, a/v median {r['avDiffMedianMs']:.1f} ms "
          f"worst {r['avDiffWorstMs']:.1f} ms")
mpv1, mpv4 = cpus("mpv1"), cpus("mpv4")
mpv1_total = (mpv1[0] + mpv1[1]) / duration
print()
print("| row (1x unless named) | process tree CPU s/media s | X server | total | x mpv 1x |")
print("|---|---|---|---|---|")
def row(name, tree, x, media, peer):
    total = (tree + x) / media
    print(f"| {name} | {tree / media:.3f} | {x / media:.3f} | {total:.3f} | {total / peer:.2f} |")
row("mpv --vo=x11", mpv1[0], mpv1[1], duration, mpv1_total)
for name, key in (("viewer, map following the route over tiles", "view1map"),
                  ("viewer, map panel closed", "view1nomap")):
    r = load(key)
    row(name, r["cpuSeconds"], r["xCpuSeconds"], duration, mpv1_total)
r4 = load("view4")
row("mpv 4x", mpv4[0], mpv4[1], duration, (mpv4[0] + mpv4[1]) / duration)
row("viewer 4x (against mpv 4x)", r4["cpuSeconds"], r4["xCpuSeconds"], duration, (mpv4[0] + mpv4[1]) / duration)
print()
for name, key in (("viewer 1x, map", "view1map"), ("viewer 1x, no map", "view1nomap"),
                  ("viewer 4x", "view4"), ("viewer 4x, 10 s", "view4short")):
    r = load(key)
    print(f"{name}: start {r['startSeconds']:.3f} s, effective speed {r['effectiveSpeed']:.3f}, "
          f"shown {r['picturesShown']} painted {r['picturesPainted']}, end seen {r['endSeen']}")
print()
print("| seeks (exact) | median ms | worst ms | failures | landing worst ms |")
print("|---|---|---|---|---|")
for cores in ("6", "2"):
    v, m = load(f"seeks{cores}"), load(f"mpvseeks{cores}")
    print(f"| viewer, {cores} cores | {v['seekLatencyMedianMs']:.0f} | {v['seekLatencyWorstMs']:.0f} | "
          f"{v['seekFailures']} of {seeks} | {v['seekLandingWorstMs']:.0f} |")
    print(f"| mpv, {cores} cores | {m['median']:.0f} | {m['worst']:.0f} | | |")
for cores in ("6", "2"):
    v, m = load(f"seeks{cores}"), load(f"mpvseeks{cores}")
    print(f"per seek, {cores} cores, viewer: {v['seekLatenciesMs']}; landings {v['seekLandingsMs']}")
    print(f"per seek, {cores} cores, mpv: {m['list']}")
print()
for name, key, span, start in (("paused", "paused", "pausedSeconds", 1), ("idle, nothing open", "idle", "idleSeconds", 2)):
    r = load(key)
    s = r[span]
    since = "the pause" if key == "paused" else "the window showed"
    for when, cpu, x in ((f"settled, {start + s:.0f}-{start + 2 * s:.0f} s after {since}", "settledCpuSeconds",
                          "settledXCpuSeconds"),
                         (f"{start}-{start + s:.0f} s after {since}", "cpuSeconds", "xCpuSeconds")):
        print(f"viewer {name} ({when}): {100 * r[cpu] / s:.2f} % of one core (process tree), "
              f"X server {100 * r[x] / s:.2f} %")
PY
