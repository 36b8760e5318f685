#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it (with a local game server when built).
# Extra arguments go to the game, e.g. tools/play.sh --level 1 --difficulty easy
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/tools/install-deps.sh"
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLYFEAST_TESTS=OFF -DFLYFEAST_BENCH=OFF >/dev/null
cmake --build build-play -j "$(nproc)" --target flyfeast

server_args=()
if cmake --build build-play -j "$(nproc)" --target flyfeast-server >/dev/null 2>&1 && [ -x build-play/server/flyfeast-server ]; then
  data="${XDG_DATA_HOME:-$HOME/.local/share}/flyfeast"
  mkdir -p "$data"
  build-play/server/flyfeast-server --port 8080 --db "$data/scores.sqlite" &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true' EXIT
  server_args=(--server http://127.0.0.1:8080/gameserver/userc/)
fi
build-play/platform/desktop/flyfeast "${server_args[@]}" "$@"
