#!/usr/bin/env bash
# Playback benchmark: one run on one 1080p30 H.264/AAC recording.
#   1. FFmpeg's decode-only limit (automatic threads, as the engine uses);
#   2. FFmpeg's decode + scale to 1280x720 BGRA (the yardstick of cost);
#   3. roavix-tool play at 1x and at 4x;
#   4. mpv --speed=4 as a peer when it is installed.
# Usage: bench/play_bench.sh [BUILD_DIR] [RECORDING]  (default: build, a
# generated 60 s recording). Prints a table and the ratios.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
tool=$build/bin/roavix-tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
recording=${2:-}
if [[ -z "$recording" ]]; then
  recording=$work/road_1080p30.mp4
  echo "making a 60 s 1080p30 recording (12 Mbit/s H.264 high profile, AAC)..." >&2
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=60" \
    -f lavfi -i "sine=frequency=1000:sample_rate=48000:duration=60" \
    -c:v libx264 -preset veryfast -profile:v high -b:v 12M -maxrate 12M -bufsize 24M -g 30 -pix_fmt yuv420p \
    -c:a aac -b:a 128k -ac 2 -shortest "$recording"
fi
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$recording")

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
mpv4=""
if command -v mpv >/dev/null && command -v xvfb-run >/dev/null; then
  read -r mpv_cpu mpv_wall < <(measure mpv4 /dev/null xvfb-run -a -s "-screen 0 1920x1080x24" \
    mpv --no-config --ao=null --vo=x11 --geometry=1280x720 --speed=4 --untimed=no "$recording")
  mpv4="$mpv_cpu $mpv_wall"
fi

python3 - "$duration" "$decode_cpu" "$decode_wall" "$scale_cpu" "$scale_wall" \
  "$play1_cpu" "$play4_cpu" "$work/play1.json" "$work/play4.json" "$mpv4" <<'PY'
import json, sys
(duration, decode_cpu, decode_wall, scale_cpu, scale_wall, play1_cpu, play4_cpu) = map(float, sys.argv[1:8])
play1, play4 = (json.load(open(p)) for p in sys.argv[8:10])
mpv = sys.argv[10].split()
per = lambda cpu: cpu / duration
base = per(scale_cpu)
print(f"recording: {duration:.1f} s, 1080p30")
print(f"ffmpeg decode only:       {decode_wall:6.2f} s wall  -> limit {duration / decode_wall:5.1f}x real time, "
      f"{per(decode_cpu):.3f} CPU s per media s")
print(f"ffmpeg decode+scale BGRA: {scale_wall:6.2f} s wall  -> {base:.3f} CPU s per media s (yardstick)")
for name, cpu, r in (("roavix play 1x", play1_cpu, play1), ("roavix play 4x", play4_cpu, play4)):
    media = r["mediaSeconds"] or 1
    print(f"{name}: shown {r['picturesShown']} pictures, effective speed {r['effectiveSpeed']:.3f}, "
          f"lateness median {r['latenessMedianMs']:.1f} ms worst {r['latenessWorstMs']:.1f} ms, "
          f"a/v median {r['avDiffMedianMs']:.1f} ms worst {r['avDiffWorstMs']:.1f} ms, end seen {r['endSeen']}, "
          f"start-up {r['startupSeconds']:.2f} s")
    print(f"    CPU {cpu:.2f} s = {cpu / media:.3f} per media s = {cpu / media / base:.2f}x the yardstick")
if mpv:
    mcpu, mwall = map(float, mpv)
    print(f"mpv --speed=4: {mwall:.2f} s wall -> {duration / mwall:.2f}x, CPU {per(mcpu):.3f} per media s "
          f"= {per(mcpu) / base:.2f}x the yardstick")
else:
    print("mpv: not installed, no peer figures")
PY
