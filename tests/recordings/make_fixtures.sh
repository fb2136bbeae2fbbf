#!/usr/bin/env bash
# Makes the shared recording fixtures once per test run (see CMakeLists.txt
# for the layout), or with "trip" as the third argument the trip fixture.
# Encodes are kept in the cache folder across runs.
set -euo pipefail
writer=$1
out=$2
cache=$(dirname "$out")/encodes
work="$out.part"
rm -rf "$work"
mkdir -p "$work/unfinished" "$work/twins" "$cache"
w() { "$writer" --cache "$cache" "$@"; }
if [[ ${3:-} == trip ]]; then
  # Three recordings of 5 s that follow each other as the drive goes on,
  # the last with B pictures.
  rmdir "$work/unfinished" "$work/twins"
  w "$work/0101124000011.mp4" --start 2014-01-01T12:40:00 --drive-offset 0
  w "$work/0101124000012.mp4" --start 2014-01-01T12:40:05 --drive-offset 5
  w "$work/0101124000013.mp4" --start 2014-01-01T12:40:10 --drive-offset 10 --b-pictures
  rm -rf "$out"
  mv "$work" "$out"
  exit 0
fi
w "$work/0101123000012.mp4"
w "$work/0101123100012.mp4" --b-pictures --start 2014-01-01T12:31:00
w "$work/0101123200012.mp4" --no-audio --void 0-2 --bad-checksum 4 --start 2014-01-01T12:32:00
w "$work/20140101_123300.avi" --start 2014-01-01T12:33:00
w "$work/twins/0101123400012.mp4" --unfinished "$work/unfinished/0101123400012.mp4" --start 2014-01-01T12:34:00
w "$work/twins/0101123500012.mp4" --b-pictures --unfinished "$work/unfinished/0101123500012.mp4" \
  --start 2014-01-01T12:35:00
w "$work/twins/0101123600012.mp4" --b-pictures --open-gop --unfinished "$work/unfinished/0101123600012.mp4" \
  --start 2014-01-01T12:36:00
rm -rf "$out"
mv "$work" "$out"
