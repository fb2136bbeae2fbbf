#!/usr/bin/env bash
# Export as recorded of a clip across 10 one-minute recordings (a trip) by
# roavix-tool export, against ffmpeg's concat demuxer with -c copy over the
# same recordings and marks, in the same run and on the same filesystem:
# wall time of each and the ratio. The recordings come from the camera
# writer (one encode, reused for all ten).
# Usage: bench/export_bench.sh [BUILD_DIR] [RUNS] [BITRATE]
set -euo pipefail
source "$(dirname "$0")/tool_bench_setup.sh" export_bench "$@"
runs=${2:-3}
bitrate=${3:-12000000}
mkdir -p "$work/card"

files=()
: > "$work/list.txt"
for ((k = 0; k < 10; ++k)); do
  name=$(printf '01011%03d00012.mp4' $((300 + k)))
  "$writer" --cache "$cache" --seconds 60 --bitrate "$bitrate" --start "$(printf '2014-01-01T1%d:%02d:00' 3 $((k)))" \
    --drive-offset $((60 * k)) "$work/card/$name" >/dev/null
  files+=("$work/card/$name")
  echo "file '$work/card/$name'" >> "$work/list.txt"
done
echo "recordings: ${#files[@]}, $(du -sh "$work/card" | cut -f1) in all"
# Marks from 30 s into the first to 30 s into the last: 9 minutes.
from=30.2 to=570.3

now() { date +%s.%N; }
ratios=()
for ((run = 1; run <= runs; ++run)); do
  rm -f "$work/ours.mp4" "$work/ours.gpx" "$work/peer.mp4"
  sync
  t0=$(now)
  ffmpeg -v error -f concat -safe 0 -ss "$from" -to "$to" -i "$work/list.txt" -map 0:v -map 0:a -map 0:s \
    -c copy "$work/peer.mp4"
  t1=$(now)
  sync
  t2=$(now)
  "$tool" export "${files[@]}" --from "$from" --to "$to" "$work/ours.mp4" 2>/dev/null >/dev/null
  t3=$(now)
  peer=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  ours=$(awk -v a="$t2" -v b="$t3" 'BEGIN { print b - a }')
  ratio=$(awk -v p="$peer" -v o="$ours" 'BEGIN { printf "%.2f", o / p }')
  ratios+=("$ratio")
  dur() { ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 "$1"; }
  echo "run $run: ffmpeg -c copy ${peer}s ($(dur "$work/peer.mp4") s of video)," \
    "roavix-tool export ${ours}s ($(dur "$work/ours.mp4") s), export/ffmpeg time $ratio"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "median export/ffmpeg time: $(median "${ratios[@]}") (load: $(cut -d' ' -f1-3 /proc/loadavg))"
