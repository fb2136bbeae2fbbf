#!/usr/bin/env bash
# Playback benchmark: one run on 1080p30 H.264/AAC recordings (60 s and 10 s).
#   1. FFmpeg's decode-only limit (automatic threads, as the engine uses);
#   2. FFmpeg's decode + scale to 1280x720 BGRA (the yardstick of cost);
#   3. roavix-tool play at 1x and at 4x (60 s), and at 4x on 10 s;
#   4. seeks: SEEK_RUNS seeks right after the open on two cores (failures),
#      and seeks while playing: time from the command to the first picture,
#      that picture's distance from the target, sound against picture half a
#      second later;
#   5. mpv as a peer when it and xvfb-run are installed: 4x on both
#      recordings, exact and key-frame seek latency.
# Usage: bench/play_bench.sh [BUILD_DIR] [RECORDING]  (default: build, a
# generated 60 s recording). SEEK_RUNS (default 100) sets the number of
# seeks after the open. Prints a table and the ratios.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
tool=$build/bin/roavix-tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seek_runs=${SEEK_RUNS:-100}
encode() {  # seconds, output
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$1" \
    -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=$1" \
    -c:v libx264 -preset veryfast -profile:v high -b:v 12M -maxrate 12M -bufsize 24M -g 30 -pix_fmt yuv420p \
    -c:a aac -b:a 128k -ac 2 -shortest "$2"
}
recording=${2:-}
if [[ -z "$recording" ]]; then
  recording=$work/road_1080p30.mp4
  echo "making a 60 s 1080p30 recording (12 Mbit/s H.264 high profile, AAC)..." >&2
  encode 60 "$recording"
fi
short=$work/road_10s.mp4
encode 10 "$short"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$recording")
short_duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$short")

# CPU seconds (user + system) and wall seconds of a command; its stdout to $3.
measure() {
  local name=$1 out=$2
  shift 2
  /usr/bin/time -f "%U %S %e" -o "$work/$name.time" "$@" >"$out" 2>"$work/$name.err"
  read -r user sys wall <"$work/$name.time"
  echo "$(python3 -c "print($user + $sys)") $wall"
}

ffbench() {  # prints utime+stime and rtime from ffmpeg's own -benchmark line
  ffmpeg -hide_banner -nostdin -benchmark -i "$recording" -an "$@" -f null - 2>&1 |
    sed -n 's/.*utime=\([0-9.]*\)s stime=\([0-9.]*\)s rtime=\([0-9.]*\)s.*/\1 \2 \3/p' |
    python3 -c "import sys; u,s,r=map(float,sys.stdin.read().split()); print(u+s, r)"
}

read -r decode_cpu decode_wall < <(ffbench)
read -r scale_cpu scale_wall < <(ffbench -vf scale=1280:720:flags=fast_bilinear,format=bgra)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
read -r play1_cpu play1_wall < <(measure play1 "$work/play1.json" "$tool" play "$recording")
read -r play4_cpu play4_wall < <(measure play4 "$work/play4.json" "$tool" play "$recording" --speed 4)
"$tool" play "$short" --speed 4 >"$work/short4.json" 2>/dev/null

# Seeks right after the open, pinned to two cores (a common laptop): a run
# that shows no picture exits non-zero.
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0-1)
failures=0
for ((i = 0; i < seek_runs; i++)); do
  fraction=$(python3 -c "print(round(0.05 + 0.9 * (($i * 37) % 100) / 100, 3))")
  "${pin[@]}" "$tool" play "$recording" --seek "$fraction" --seconds 0.3 >/dev/null 2>&1 || failures=$((failures + 1))
done
# Seeks while playing: each after a second of playing at the last one.
fractions="0.5,0.1,0.9,0.33,0.71,0.05,0.62,0.27,0.84,0.45,0.18,0.77"
"$tool" play "$recording" --seek-at "$fractions" --seek-every 1.0 >"$work/seeks.json" 2>/dev/null

mpv_runs=""
if command -v mpv >/dev/null && command -v xvfb-run >/dev/null; then
  mpv_wall() {  # wall seconds of mpv playing $1 at 4x
    /usr/bin/time -f "%e" -o "$work/mpv.time" xvfb-run -a -s "-screen 0 1920x1080x24" \
      mpv --no-config --ao=null --vo=x11 --geometry=1280x720 --speed=4 --untimed=no "$1" >/dev/null 2>&1
    cat "$work/mpv.time"
  }
  /usr/bin/time -f "%U %S %e" -o "$work/mpv4.time" xvfb-run -a -s "-screen 0 1920x1080x24" \
    mpv --no-config --ao=null --vo=x11 --geometry=1280x720 --speed=4 --untimed=no "$recording" >/dev/null 2>&1
  read -r mpv_user mpv_sys mpv_wall <"$work/mpv4.time"
  mpv_short_wall=$(mpv_wall "$short")
  xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$top/bench/mpv_seeks.py" "$recording" exact "$fractions" "$work" \
    >"$work/mpv_exact.json" 2>/dev/null
  xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$top/bench/mpv_seeks.py" "$recording" keyframes "$fractions" "$work" \
    >"$work/mpv_key.json" 2>/dev/null
  mpv_runs="$(python3 -c "print($mpv_user + $mpv_sys)") $mpv_wall $mpv_short_wall"
fi

python3 - "$duration" "$short_duration" "$decode_cpu" "$decode_wall" "$scale_cpu" "$scale_wall" \
  "$play1_cpu" "$play4_cpu" "$failures" "$seek_runs" "$work" "$mpv_runs" <<'PY'
import json, sys
(duration, short_duration, decode_cpu, decode_wall, scale_cpu, scale_wall, play1_cpu, play4_cpu) = map(
    float, sys.argv[1:9])
failures, seek_runs, work, mpv = int(sys.argv[9]), int(sys.argv[10]), sys.argv[11], sys.argv[12].split()
load = lambda name: json.load(open(f"{work}/{name}"))
play1, play4, short4, seeks = load("play1.json"), load("play4.json"), load("short4.json"), load("seeks.json")["seeks"]
per = lambda cpu: cpu / duration
base = per(scale_cpu)
print(f"recordings: {duration:.1f} s and {short_duration:.1f} s, 1080p30")
print(f"ffmpeg decode only:       {decode_wall:6.2f} s wall  -> limit {duration / decode_wall:5.1f}x real time, "
      f"{per(decode_cpu):.3f} CPU s per media s")
print(f"ffmpeg decode+scale BGRA: {scale_wall:6.2f} s wall  -> {base:.3f} CPU s per media s (yardstick)")
for name, cpu, r in (("roavix play 1x", play1_cpu, play1), ("roavix play 4x", play4_cpu, play4),
                     ("roavix play 4x, 10 s", None, short4)):
    media = r["mediaSeconds"] or 1
    print(f"{name}: shown {r['picturesShown']} pictures, effective speed {r['effectiveSpeed']:.3f}, "
          f"lateness median {r['latenessMedianMs']:.1f} ms worst {r['latenessWorstMs']:.1f} ms, "
          f"a/v median {r['avDiffMedianMs']:.1f} ms worst {r['avDiffWorstMs']:.1f} ms, end seen {r['endSeen']} "
          f"{r['endAfterLastPictureMs']:.1f} ms after the last picture, start-up {r['startupSeconds']:.2f} s")
    if cpu is not None:
        print(f"    CPU {cpu:.2f} s = {cpu / media:.3f} per media s = {cpu / media / base:.2f}x the yardstick")
print(f"roavix seeks right after the open (2 cores): {failures} of {seek_runs} showed no picture")
print(f"roavix seeks while playing ({len(seeks['list'])}): failures {seeks['failures']}, command to picture "
      f"median {seeks['latencyMedianMs']:.1f} ms worst {seeks['latencyWorstMs']:.1f} ms; first picture "
      f"{seeks['firstPictureOffsetLowestMs']:.1f} to {seeks['firstPictureOffsetHighestMs']:.1f} ms from the target; "
      f"a/v half a second later median {seeks['avHalfSecondAfterMedianMs']:.1f} ms "
      f"worst {seeks['avHalfSecondAfterWorstMs']:.1f} ms")
if mpv:
    mcpu, mwall, mshort = map(float, mpv)
    exact, key = load("mpv_exact.json"), load("mpv_key.json")
    print(f"mpv --speed=4: {mwall:.2f} s wall -> {duration / mwall:.2f}x, CPU {per(mcpu):.3f} per media s "
          f"= {per(mcpu) / base:.2f}x the yardstick; 10 s: {short_duration / mshort:.2f}x (wall includes mpv's start)")
    print(f"mpv seeks (command to playback-restart): exact median {exact['median']:.1f} ms worst "
          f"{exact['worst']:.1f} ms, key frames median {key['median']:.1f} ms worst {key['worst']:.1f} ms")
    print(f"ratios: seek latency roavix/mpv exact {seeks['latencyMedianMs'] / exact['median']:.2f}; "
          f"4x on 10 s roavix/mpv {short4['effectiveSpeed'] / (short_duration / mshort):.2f}")
else:
    print("mpv: not installed, no peer figures")
PY
