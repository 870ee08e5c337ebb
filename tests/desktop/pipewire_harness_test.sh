#!/usr/bin/env bash
# The headless graph the desktop tests run in: private, complete, and gone afterwards.
set -euo pipefail
harness=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$harness" bash -c '
  set -euo pipefail
  [ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || { echo "runtime directory is not 0700"; exit 1; }
  nodes=$(pw-cli ls Node)
  for sink in test_headphones test_speakers; do
    grep -q "node.name = \"$sink\"" <<<"$nodes" || { echo "no $sink"; exit 1; }
  done
  pw-metadata 0 default.audio.sink | grep -q test_headphones || { echo "default is not test_headphones"; exit 1; }
  echo "$XDG_RUNTIME_DIR"
  pgrep -P $PPID -x pipewire
  pgrep -P $PPID -x wireplumber
  exit 3
' >"$out" || status=$?
[ "${status:-0}" = 3 ] || { cat "$out"; echo "the command's exit status was not passed on"; exit 1; }
mapfile -t lines <"$out"
[ ${#lines[@]} = 3 ] || { cat "$out"; exit 1; }
[ ! -e "${lines[0]}" ] || { echo "runtime directory left behind"; exit 1; }
for pid in "${lines[1]}" "${lines[2]}"; do
  ! kill -0 "$pid" 2>/dev/null || { echo "process $pid left running"; exit 1; }
done
echo "ok"
