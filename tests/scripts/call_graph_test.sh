#!/usr/bin/env bash
# scripts/call-graph on small libraries compiled here: a circle must fail
# naming it and the symbols along it, calls that only go downward must pass
# with their edges listed, and a folder without object files is an error.
#   call_graph_test.sh TOP CXX
set -uo pipefail
top=$1
cxx=$2
graph="$top/scripts/call-graph"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# name | files as file:body^... | expected status | text the output must hold
cases=(
  'circle|a:int B(); int A() { return B() + 1; }^b:int C(); int B() { return C(); }^c:int A(); int C() { return A(); }|1|circle: a -> b -> c -> a'
  'downward|a:int B(); int C(); int A() { return B() + C(); }^b:int C(); int B() { return C(); }^c:int C() { return 2; }|0|a -> b (1), c (1)'
  'two files|a:int B(); int A() { return B(); }^b:int A(); int B() { return A(); }|1|a -> b: B()'
  'none||2|no object files'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name files want text <<<"$entry"
  dir="$work/$name"
  mkdir -p "$dir"
  IFS='^' read -ra units <<<"$files"
  for unit in "${units[@]}"; do
    file=${unit%%:*}
    printf '%s\n' "${unit#*:}" >"$dir/$file.cpp"
    "$cxx" -c -o "$dir/$file.cpp.o" "$dir/$file.cpp" || fail "$name: $file.cpp does not compile"
  done
  out=$("$graph" "$dir" 2>&1)
  status=$?
  [[ $status == "$want" ]] || fail "$name: status $status, expected $want: $out"
  [[ $out == *"$text"* ]] || fail "$name: the output lacks '$text': $out"
done
exit $failed
