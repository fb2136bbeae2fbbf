#!/usr/bin/env bash
# Start-up benchmark of roavix-tool: RUNS calls of `probe` and of `track` on
# one recording, against RUNS calls of `/bin/true` in the same run (the cost of
# starting any process). A second tool (an older build) may be given to compare.
# Usage: bench/start_bench.sh [BUILD_DIR] [RUNS] [OTHER_TOOL]
# (default: build, 200 runs; the recording is build's shared GPS fixture or
# one made with camera_writer).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-200}
other=${3:-}
tool=$build/bin/roavix-tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
recording=$build/fixtures/recordings/0101123000012.mp4
if [[ ! -f "$recording" ]]; then
  echo "making a recording with camera_writer..." >&2
  "$top/tests/recordings/make_fixtures.sh" "$build/tools/bin/camera_writer" "$work/fixtures" >/dev/null
  recording=$work/fixtures/0101123000012.mp4
fi

# Wall seconds of RUNS calls of a command (its output discarded).
seconds() {
  local start end
  start=$(date +%s.%N)
  for ((i = 0; i < runs; ++i)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# Each command twice, interleaved, and the smaller time kept: a busy moment of
# the machine then spoils one of the two at most.
declare -A best
measure() {
  local name=$1
  shift
  local t
  t=$(seconds "$@")
  if [[ -z "${best[$name]:-}" ]] || (($(echo "$t < ${best[$name]}" | bc -l))); then best[$name]=$t; fi
}
names=(true probe track)
[[ -n "$other" ]] && names+=(other-probe other-track)
for round in 1 2; do
  measure true /bin/true
  measure probe "$tool" probe "$recording"
  measure track "$tool" track "$recording"
  if [[ -n "$other" ]]; then
    measure other-probe "$other" probe "$recording"
    measure other-track "$other" track "$recording"
  fi
done

printf "%d runs each, best of two rounds; recording %s\n" "$runs" "$(basename "$recording")"
printf "%-12s %12s %12s\n" command "ms per run" "x true"
for name in "${names[@]}"; do
  printf "%-12s %12.2f %12.1f\n" "$name" "$(echo "${best[$name]} * 1000 / $runs" | bc -l)" \
    "$(echo "${best[$name]} / ${best[true]}" | bc -l)"
done
if [[ -n "$other" ]]; then
  printf "probe: this tool takes %.2f of the other's time; track: %.2f\n" \
    "$(echo "${best[probe]} / ${best[other-probe]}" | bc -l)" \
    "$(echo "${best[track]} / ${best[other-track]}" | bc -l)"
fi
