#!/usr/bin/env bash
# Prints the include arrows between the top-level folders of the code (how many includes each
# arrow counts) and fails on any arrow that tools/include-arrows.allowed does not allow: an
# arrow down its list of layers, or an upward one it names with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
allowed=tools/include-arrows.allowed
mapfile -t layers < <(awk '$1 == "layer" { print $2 }' "$allowed")
rank() {
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
status=0
for from in "${layers[@]}"; do
  [ -d "$from" ] || continue
  while read -r count to; do
    [ "$to" = "$from" ] && continue
    verdict="down"
    if [ "$(rank "$to")" -lt 0 ]; then
      verdict="NOT ALLOWED (no such layer)"
    elif [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
      if awk -v f="$from" -v t="$to" '$1 == "up" && $2 == f && $4 == t { found = 1 } END { exit !found }' "$allowed"; then
        verdict="up, allowed"
      else
        verdict="NOT ALLOWED (points up)"
      fi
    fi
    printf '%-10s -> %-10s %4d  %s\n' "$from" "$to" "$count" "$verdict"
    case "$verdict" in NOT*) status=1 ;; esac
  done < <(grep -rhoE '#include "[a-z_]+/' --include='*.cpp' --include='*.h' --include='*.c' "$from" |
           sed -E 's/#include "([a-z_]+)\//\1/' | sort | uniq -c)
done
[ "$status" -eq 0 ] && echo "include arrows: all allowed" || echo "include arrows: some not allowed" >&2
exit "$status"
