#!/usr/bin/env bash
# Repair of an unfinished recording of about 500 MB against a plain
# sequential copy of the same bytes (cat into a new file, and the same with
# sync FILE after it, as the repair makes its file durable), in the same run
# and on the same filesystem: the repair core alone (repair_bench) and
# roavix-tool repair end to end. Usage: bench/repair_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-3}
tool=$build/bin/roavix-tool
for program in "$tool"; do
  [[ -x $program ]] || { echo "repair_bench: $program is missing (build first)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/repair-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# An unfinished recording in the camera's byte layout at about 20 Mbit/s:
# groups of one key frame and 14 other pictures (half a second), with audio
# frames between them and one GPS sentence per group, repeated to 500 MB.
python3 - "$work/source.mp4" <<'PY'
import os, sys
def video(kind, counter, size, payload):
    head = bytearray(b"\x00\x00\x00\x02\x09" + bytes([kind]))
    at = 54 if kind == 0x10 else 24
    head += bytes(at - 6)
    if kind != 0x10:
        head[14] = counter
    return bytes(head) + (size - at - 4).to_bytes(4, "big") + payload[: size - at - 4]
payload = os.urandom(200000)
audio = b"\x21\x1a" + b"\x55" * 338
sentence = b"$GPRMC,123000.000,A,4807.0380,N,01131.0000,E,12.0,90.0,010114,,,A*6A"
group = bytearray(video(0x10, 0, 180000, payload))
for i in range(14):
    group += video(0x30, 2 * (i + 1), 80000 + 97 * i, payload)
    group += audio * (2 if i % 5 else 1)
group += len(sentence).to_bytes(2, "big") + sentence
with open(sys.argv[1], "wb") as out:
    written = 0
    while written < 500 * 1000 * 1000:
        out.write(group)
        written += len(group)
PY
size=$(stat -c %s "$work/source.mp4")
echo "recording: $size bytes"

bench=$build/bin/repair_bench
[[ -x $bench ]] || bench=$build/bench/repair_bench
[[ -x $bench ]] || { echo "repair_bench: the repair_bench program is missing (build it)" >&2; exit 2; }
echo "== the repair core in-process, against cat"
"$bench" "$work/source.mp4" "$runs"

echo "== roavix-tool repair end to end (with the tool's start-up), against cat"
now() { date +%s.%N; }
mbps() { awk -v b="$size" -v s="$1" 'BEGIN { printf "%.0f", b / 1e6 / s }'; }
ratios=()
durableRatios=()
for ((run = 1; run <= runs; ++run)); do
  cp "$work/source.mp4" "$work/0101123000012.mp4"
  sync
  t0=$(now); cat "$work/0101123000012.mp4" > "$work/copy.mp4"; t1=$(now)
  rm -f "$work/copy.mp4"; sync
  t4=$(now); cat "$work/0101123000012.mp4" > "$work/copy.mp4" && sync "$work/copy.mp4"; t5=$(now)
  rm -f "$work/copy.mp4"; sync
  t2=$(now); "$tool" repair "$work/0101123000012.mp4" > "$work/report.json" 2>/dev/null; t3=$(now)
  copy=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  repair=$(awk -v a="$t2" -v b="$t3" 'BEGIN { print b - a }')
  durable=$(awk -v a="$t4" -v b="$t5" 'BEGIN { print b - a }')
  ratio=$(awk -v c="$copy" -v r="$repair" 'BEGIN { printf "%.2f", r / c }')
  durableRatio=$(awk -v c="$durable" -v r="$repair" 'BEGIN { printf "%.2f", r / c }')
  ratios+=("$ratio")
  durableRatios+=("$durableRatio")
  echo "run $run: cat $(mbps "$copy") MB/s (${copy}s), cat + sync $(mbps "$durable") MB/s (${durable}s)," \
    "repair $(mbps "$repair") MB/s (${repair}s), repair/cat time $ratio, repair/(cat + sync) time $durableRatio"
  rm -f "$work/0101123000012.mp4" "$work/original_0101123000012.mp4"; sync
done
echo "report of the last repair: $(cat "$work/report.json")"
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "median repair/cat time: $(median "${ratios[@]}")," \
  "repair/(cat + sync) time: $(median "${durableRatios[@]}") (aim: at most 1.3 against cat + sync)"
