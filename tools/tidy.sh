#!/usr/bin/env bash
# clang-tidy over the project's own sources (checks in .clang-tidy); any
# warning fails. Needs a configured build tree for compile_commands.json.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-test"}
cd "$root"
# The product's folders: the layers of cmake/layers.txt.
mapfile -t folders < <(sed -n 's/^\([a-z_]*\):.*/\1/p' cmake/layers.txt)
mapfile -t sources < <(git ls-files "${folders[@]/%//*.cpp}")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>/dev/null || true
if grep -E '(warning|error):' "$log" | grep -v -E '^/usr/' >/dev/null; then
  grep -A3 -E '(warning|error):' "$log" | sed -n 1,100p
  echo "clang-tidy found problems"
  exit 1
fi
echo "clang-tidy: no warnings in ${#sources[@]} files"
