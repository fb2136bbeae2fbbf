# Sourced by the benchmarks that run roavix-tool on camera-writer recordings:
# BUILD_DIR from $1 (default build), the two programs checked, a temporary
# work folder removed on exit and the writer's encode cache.
# Usage: source "$(dirname "$0")/tool_bench_setup.sh" NAME "$@"
bench_name=$1
shift
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tool=$build/bin/roavix-tool
writer=$build/tools/bin/camera_writer
for program in "$tool" "$writer"; do
  [[ -x $program ]] || { echo "$bench_name: $program is missing (build first)" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/$bench_name.XXXXXX")
trap 'rm -rf "$work"' EXIT
cache=$build/fixtures/encodes
mkdir -p "$cache"
