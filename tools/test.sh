#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the plain build first, then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target over
# its seeds and a few seconds of new inputs (clang + libFuzzer).
# Usage: tools/test.sh [--quick]   (--quick skips the sanitizer pass and the fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/tools/install-deps.sh" --test

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${1:-}" != "--quick" ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DFLYFEAST_SANITIZE=ON -DFLYFEAST_BENCH=OFF
fi
if [ "${1:-}" != "--quick" ]; then
  tools/fuzz-ci.sh "${FLYFEAST_FUZZ_SECONDS:-5}"
fi
