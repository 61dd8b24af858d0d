#!/usr/bin/env bash
# The folders form layers: a folder's code compiles against a view that holds only its own
# folder and the folders below it. For each folder this checks that one of its own headers
# compiles in its view and that a header of every folder above it is not found there.
# Usage: layer_views_test.sh CXX VIEWS_DIR SOURCE_DIR
set -euo pipefail
cxx=$1 views=$2 source=$3
order=(platform core measure image count screen analysis cli app)
# The folders each one may use, from its view.
declare -A below=(
  [platform]="" [core]="platform" [measure]="core platform" [image]="core platform"
  [count]="measure image core platform"
  [screen]="image core platform" [analysis]="screen image measure core platform"
  [cli]="count analysis screen image measure core platform"
  [app]="cli count analysis screen image measure core platform"
)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
first_header() { (cd "$source" && ls "$1"/*.h | head -n 1); }
compiles() { echo "#include \"$2\"" > "$scratch/probe.cpp"; "$cxx" -std=c++20 -fsyntax-only -I "$views/$1" "$scratch/probe.cpp" 2>/dev/null; }
for layer in "${order[@]}"; do
  own=$(first_header "$layer")
  compiles "$layer" "$own" || { echo "FAIL: $own does not compile in the view of $layer/"; failures=$((failures + 1)); }
  for other in "${order[@]}"; do
    [ "$other" = "$layer" ] && continue
    [[ " ${below[$layer]} " == *" $other "* ]] && continue
    header=$(first_header "$other")
    if compiles "$layer" "$header"; then
      echo "FAIL: $header compiles in the view of $layer/, which lies below it or beside it"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "every folder sees only itself and the folders below it"
exit "$failures"
