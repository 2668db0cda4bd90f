#!/bin/bash
# Compares two folders of page screenshots (tools/page_screenshots.sh) pixel
# by pixel:
#
#   tools/compare_screenshots.sh DIR_A DIR_B
#
# Prints, for each PNG in either folder, the number of differing pixels
# (compare -metric AE), "missing in ..." where one folder lacks it, or
# "size differs". Exit status 0 only when every picture is in both and
# no pixel differs.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DIR_A DIR_B" >&2; exit 2; }
a=$1 b=$2
[ -d "$a" ] && [ -d "$b" ] || { echo "both must be folders" >&2; exit 2; }
different=0 same=0
while IFS= read -r name; do
  if [ ! -f "$a/$name" ]; then
    printf '%-40s missing in %s\n' "$name" "$a"; different=$((different + 1)); continue
  fi
  if [ ! -f "$b/$name" ]; then
    printf '%-40s missing in %s\n' "$name" "$b"; different=$((different + 1)); continue
  fi
  size_a=$(identify -format '%wx%h' "$a/$name" 2>/dev/null)
  size_b=$(identify -format '%wx%h' "$b/$name" 2>/dev/null)
  if [ "$size_a" != "$size_b" ]; then
    printf '%-40s size differs: %s and %s\n' "$name" "$size_a" "$size_b"; different=$((different + 1)); continue
  fi
  # compare writes the metric on stderr; its status is 1 when the pictures differ.
  pixels=$(compare -metric AE "$a/$name" "$b/$name" null: 2>&1)
  printf '%-40s %s\n' "$name" "$pixels"
  if [ "$pixels" = "0" ]; then same=$((same + 1)); else different=$((different + 1)); fi
done < <( (cd "$a" && ls -1 -- *.png 2>/dev/null; cd "$b" && ls -1 -- *.png 2>/dev/null) | sort -u)
echo "$same the same, $different different or missing"
[ "$different" -eq 0 ] && [ "$same" -gt 0 ]
