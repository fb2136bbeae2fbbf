#!/usr/bin/env bash
# The defogged burned export (roavix-tool export --burn --defog N) with the
# defog one picture at a time (ROAVIX_BURN_THREADS=1) against the default
# pool of workers, on the same clip in the same run, interleaved: wall time
# and CPU seconds (user + system) of each, the ratios, and the peak memory
# (maximum resident set) of each.
# Usage: bench/burn_defog_bench.sh [BUILD_DIR] [RUNS] [SECONDS] [STRENGTH]
set -euo pipefail
source "$(dirname "$0")/tool_bench_setup.sh" burn_defog_bench "$@"
runs=${2:-3}
seconds=${3:-3}
strength=${4:-6}
"$writer" --cache "$cache" --seconds $((seconds + 2)) "$work/0101123000011.mp4" >/dev/null
echo "clip: 1 s to $((seconds + 1)) s of a 1920x1080 recording, defog strength $strength; $(nproc) cores"

measure() {  # threads: "wall cpu maxrss_MB" of one export
  rm -f "$work/out.mp4" "$work/out.gpx"
  local stats
  stats=$( { ROAVIX_BURN_THREADS=$1 /usr/bin/time -f '%e %U %S %M' "$tool" export "$work/0101123000011.mp4" \
    --from 1 --to $((seconds + 1)) --burn --defog "$strength" "$work/out.mp4" >/dev/null 2>"$work/err"; } 2>&1; \
    tail -1 "$work/err")
  [[ -s $work/out.mp4 ]] || { echo "burn_defog_bench: the export failed" >&2; cat "$work/err" >&2; exit 1; }
  awk '{ printf "%.2f %.2f %.0f", $1, $2 + $3, $4 / 1024 }' <<<"$stats"
}
ratios=() cpu_ratios=()
pool=${ROAVIX_BENCH_POOL:-}
for ((run = 1; run <= runs; ++run)); do
  read -r one_wall one_cpu one_mem <<<"$(measure 1)"
  read -r pool_wall pool_cpu pool_mem <<<"$(measure "$pool")"
  ratio=$(awk -v a="$one_wall" -v b="$pool_wall" 'BEGIN { printf "%.2f", b / a }')
  cpu_ratio=$(awk -v a="$one_cpu" -v b="$pool_cpu" 'BEGIN { printf "%.2f", b / a }')
  ratios+=("$ratio")
  cpu_ratios+=("$cpu_ratio")
  echo "run $run: one at a time ${one_wall} s wall, ${one_cpu} s CPU, ${one_mem} MB;" \
    "pool ${pool_wall} s wall, ${pool_cpu} s CPU, ${pool_mem} MB; wall ratio $ratio, CPU ratio $cpu_ratio"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "median pool / one at a time: wall $(median "${ratios[@]}"), CPU $(median "${cpu_ratios[@]}")" \
  "(load: $(cut -d' ' -f1-3 /proc/loadavg))"
