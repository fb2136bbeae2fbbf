#!/usr/bin/env bash
# Export with the captions burned in (roavix-tool export --burn) against
# ffmpeg re-encoding the same clip with the same encoders and settings
# (libx264 preset medium, CRF 20; AAC) and an equivalent drawtext filter: the
# two caption texts of two lines each, each over a dark copy 2 pixels right
# and down, in the font and size the captions take at 1920 x 1080, the time
# line changing every second. CPU seconds (user + system) and wall time of
# each, in the same run, interleaved, and the ratios.
# Usage: bench/burn_bench.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
source "$(dirname "$0")/tool_bench_setup.sh" burn_bench "$@"
runs=${2:-3}
seconds=${3:-10}
font=$(fc-match -f '%{file}' 'Ariel:weight=600')
mkdir -p "$work/card"

# Two recordings that follow each other; the clip runs across the join.
files=()
: > "$work/list.txt"
for k in 0 1; do
  name=$(printf '0101123%01d00011.mp4' "$k")
  "$writer" --cache "$cache" --seconds "$seconds" --start "$(printf '2014-01-01T12:3%d:00' "$k")" \
    --drive-offset $((seconds * k)) "$work/card/$name" >/dev/null
  files+=("$work/card/$name")
  echo "file '$work/card/$name'" >> "$work/list.txt"
done
from=$(awk -v s="$seconds" 'BEGIN { print s * 0.2 }')
to=$(awk -v s="$seconds" 'BEGIN { print s * 1.8 }')
echo "clip: $from s to $to s across two ${seconds} s 1920x1080 recordings; font $font"

# The caption texts as the tool draws them (canvas 1280 x 720 scaled 1.5x):
# text 1 at (60, 615), text 2 at (1030, 615), 30 px high, each over a dark
# copy 2 px right and down; the time line changes with every picture here
# (the tool draws its texts once a second).
printf 'ORVANTE(KESP)\n049 Km/h N048.117525 E011.516996' > "$work/text1.txt"
printf '2014/01/01' > "$work/date.txt"
dt() {  # text option, x, y, colour
  echo "drawtext=fontfile=$font:fontsize=45:$1:x=$2:y=$3:fontcolor=$4:line_spacing=4"
}
time_text="text='    %{pts\\:hms}'"
filter="$(dt "textfile=$work/text1.txt" 93 925.5 0x646464),$(dt "textfile=$work/text1.txt" 90 922.5 0xf0f0f0)"
filter+=",$(dt "textfile=$work/date.txt" 1548 925.5 0x646464),$(dt "textfile=$work/date.txt" 1545 922.5 0xf0f0f0)"
filter+=",$(dt "$time_text" 1548 980 0x646464),$(dt "$time_text" 1545 977 0xf0f0f0)"

cpu() {  # command...: "wall user+system" of it and its children
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.2f %.2f", $1, $2 + $3 }'
}
ratios=() wall_ratios=()
for ((run = 1; run <= runs; ++run)); do
  rm -f "$work/ours.mp4" "$work/ours.gpx" "$work/peer.mp4"
  read -r peer_wall peer_cpu <<<"$(cpu ffmpeg -v error -f concat -safe 0 -ss "$from" -to "$to" -i "$work/list.txt" \
    -map 0:v -map 0:a -vf "$filter" -c:v libx264 -preset medium -crf 20 -pix_fmt yuv420p \
    -c:a aac -b:a 128k "$work/peer.mp4")"
  read -r ours_wall ours_cpu <<<"$(cpu "$tool" export "${files[@]}" --from "$from" --to "$to" --burn "$work/ours.mp4")"
  [[ -s $work/ours.mp4 && -s $work/peer.mp4 ]] || { echo "burn_bench: an export failed" >&2; exit 1; }
  ratio=$(awk -v p="$peer_cpu" -v o="$ours_cpu" 'BEGIN { printf "%.2f", o / p }')
  wall=$(awk -v p="$peer_wall" -v o="$ours_wall" 'BEGIN { printf "%.2f", o / p }')
  ratios+=("$ratio")
  wall_ratios+=("$wall")
  size() { stat -c %s "$1" | awk '{ printf "%.1f MB", $1 / 1e6 }'; }
  echo "run $run: ffmpeg drawtext ${peer_cpu} s CPU, ${peer_wall} s wall ($(size "$work/peer.mp4"));" \
    "roavix-tool export --burn ${ours_cpu} s CPU, ${ours_wall} s wall ($(size "$work/ours.mp4"));" \
    "CPU ratio $ratio, wall ratio $wall"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "median export --burn / ffmpeg drawtext: CPU $(median "${ratios[@]}"), wall $(median "${wall_ratios[@]}")" \
  "(load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"
