#!/usr/bin/env bash
# Flies every level of every difficulty and both challenges with the autopilot on a few seeds and
# writes one summary per run, so a change meant to keep behaviour can be checked by diffing the
# folders of two builds:
#   tools/replay-levels.sh build/platform/desktop/flyfeast /tmp/before   (then the same after)
#   diff -r /tmp/before /tmp/after
# Usage: tools/replay-levels.sh FLYFEAST OUTDIR [SEED...]   (seeds default to 1 2 3)
set -euo pipefail
export REPLAY_BIN=$1 REPLAY_OUT=$2; shift 2
seeds=("$@"); [ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
mkdir -p "$REPLAY_OUT"
{
  for s in "${seeds[@]}"; do
    echo "easy 0 $s"
    for d in easy normal hard; do for l in 1 2 3 4 5 6 7 8 9; do echo "$d $l $s"; done; done
    echo "challenge 1 $s"; echo "challenge 2 $s"
  done
} | xargs -P "$(nproc)" -L 1 bash -c '
  d=$0 l=$1 s=$2 name="$REPLAY_OUT/$0-$1-seed$2"
  if [ "$d" = challenge ]; then where=(--challenge "$l"); else where=(--level "$l" --difficulty "$d"); fi
  "$REPLAY_BIN" --headless "${where[@]}" --autopilot --revive --seed "$s" --summary "$name.json" 2>"$name.err" ||
    echo "exit $? for $d $l seed $s" >&2'
ls "$REPLAY_OUT"/*.json | wc -l
