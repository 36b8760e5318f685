#!/usr/bin/env bash
# Regenerates everything under assets/ (or another folder) from the text sources: every
# tools/assetgen/build_*.py runs in name order and gets the output folder.
# Usage: tools/build-assets.sh [OUTPUT_FOLDER]   (default: assets/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/assets}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# Debian's interpreter, where python3-pil lives; a virtual environment on PATH may lack it.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

shopt -s nullglob
scripts=("$root"/tools/assetgen/build_*.py)
if [ ${#scripts[@]} -eq 0 ]; then
  echo "build-assets: no generators under tools/assetgen/" >&2
  exit 1
fi
for s in $(printf '%s\n' "${scripts[@]}" | LC_ALL=C sort); do
  echo "build-assets: $(basename "$s")"
  "$python" "$s" "$out"
done
