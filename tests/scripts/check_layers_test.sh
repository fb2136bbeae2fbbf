#!/usr/bin/env bash
# scripts/check-layers on this tree, then on copies of src/ with one line
# planted each: an upward include, an include of a library not linked, a file
# built by another folder's CMakeLists.txt and a new library without a place
# must fail naming the file; the allowed includes must pass.
#   check_layers_test.sh TOP
set -uo pipefail
top=$1
check="$top/scripts/check-layers"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

out=$("$check" "$top" 2>&1) || fail "the tree itself: $out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# file to change | line added | expected status | text the report must hold
cases=(
  'platform/dialogs.cpp|#include "app/child_view.h"|1|src/platform/dialogs.cpp (roavix_platform, platform) includes app/child_view.h'
  'render/overlay_store.cpp|#include "skin/controls/button_ex.h"|1|includes skin/controls/button_ex.h (roavix_skin_ui, skin)'
  'app/playback/player.h|#include "app/view/view_ids.h"|1|src/app/playback/player.h (roavix_playback, app playback)'
  'engine/engine.h|#include "recordings/recording_file.h"|1|src/engine/engine.h (roavix_engine, engine)'
  'skin/controls/painter.cpp|#include "skin/res_storage.h"|0|'
  'app/view/view_playback.cpp|#include "app/playback/player.h"|0|'
  'tool/burn_export.cpp|#include "app/playback/player.h"|0|'
  'recordings/recording_list.cpp|#include "recordings/map/map_texts.h"|1|includes recordings/map/map_texts.h (roavix_map_core, recordings), which roavix_recordings_core does not link'
  'recordings/CMakeLists.txt|target_sources(roavix_recordings_ui PRIVATE map/map_tiles.cpp)|1|src/recordings/map/map_tiles.cpp is built into roavix_recordings_ui by src/recordings/CMakeLists.txt'
  'skin/CMakeLists.txt|add_library(roavix_extra STATIC aes.cpp)|1|CMake builds roavix_extra, which has no place'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line want text <<<"$entry"
  rm -rf "$work/src"
  cp -r "$top/src" "$work/src"
  printf '%s\n' "$line" >>"$work/src/$file"
  out=$("$check" "$work" 2>&1)
  status=$?
  [[ $status == "$want" ]] || fail "$file + '$line': status $status, expected $want: $out"
  [[ -z $text || $out == *"$text"* ]] || fail "$file + '$line': the report lacks '$text': $out"
done
exit $failed
