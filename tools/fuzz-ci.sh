#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one over its seed corpus, then for a short
# fixed time on new inputs; fails on any crash, leak or sanitizer report.
# Usage: tools/fuzz-ci.sh [SECONDS]   (seconds of new inputs per target, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (tools/install-deps.sh --test installs it); fuzzing skipped" >&2
  exit 0
fi

# target, seed folder, dictionary (or -)
targets=(
  "fuzz_tmx tests/engine/tilemap/data fuzz/tmx.dict"
  "fuzz_armature tests/engine/armature/data fuzz/armature.dict"
  "fuzz_sheet tests/engine/armature/data -"
  "fuzz_image fuzz/seeds/image -"
  "fuzz_ui tests/engine/ui/data fuzz/ui.dict"
  "fuzz_savefile fuzz/seeds/savefile -"
  "fuzz_settings fuzz/seeds/settings -"
  "fuzz_server_answers fuzz/seeds/server -"
  "fuzz_language fuzz/seeds/language -"
)
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done

jobs=$(nproc)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DFLYFEAST_FUZZ=ON -DFLYFEAST_TESTS=OFF -DFLYFEAST_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${names[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for t in "${targets[@]}"; do
  read -r name seeds dict <<<"$t"
  work=build-fuzz/corpus/$name artifacts=build-fuzz/artifacts/$name/
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  extra=()
  [ "$dict" = - ] || extra+=("-dict=$dict")
  log=build-fuzz/$name.log
  # Every seed first, then new inputs; the working corpus is thrown away each run.
  if ! "build-fuzz/fuzz/$name" -runs=0 -artifact_prefix="$artifacts" "$seeds" >"$log" 2>&1 ||
     ! "build-fuzz/fuzz/$name" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$artifacts" "${extra[@]}" "$work" "$seeds" >>"$log" 2>&1 ||
     [ -n "$(ls -A "$artifacts")" ]; then
    echo "fuzz: $name failed; see $log and $artifacts" >&2
    tail -n 30 "$log" >&2
    failed=1
  else
    echo "fuzz: $name: $(grep -o 'Done [0-9]* runs' "$log" | tail -n 1)"
  fi
done
exit $failed
