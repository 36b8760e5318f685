#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it (with a local game server when built).
# Extra arguments go to the game, e.g. tools/play.sh --level 1 --difficulty easy
set -euo pipefail
cd "$(dirname "$0")/.."

"$(pwd)/tools/install-deps.sh"
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLYFEAST_TESTS=OFF -DFLYFEAST_BENCH=OFF >/dev/null
cmake --build build-play -j "$(nproc)" --target flyfeast

# The server keeps its scores next to the player's profile: the game's own data folder.
data="${XDG_DATA_HOME:-$HOME/.local/share}/flyfeast"
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[$i]}" in
    --data-dir) [ $((i + 1)) -lt ${#args[@]} ] && data="${args[$((i + 1))]}" ;;
    --data-dir=*) data="${args[$i]#--data-dir=}" ;;
  esac
done

server_args=()
server_pid=
if cmake --build build-play -j "$(nproc)" --target flyfeast-server >/dev/null 2>&1 && [ -x build-play/server/flyfeast-server ]; then
  mkdir -p "$data"
  # A free port, so a second copy or another program on 8080 does not stop the game from starting.
  ready=$(mktemp)
  build-play/server/flyfeast-server --port 0 --db "$data/scores.sqlite" >"$ready" 2>>"$data/server.log" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; rm -f "$ready"' EXIT
  port=
  for _ in $(seq 50); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$ready")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$port" ]; then
    server_args=(--server "http://127.0.0.1:$port/gameserver/userc/")
  else
    echo "play.sh: the game server did not start (see $data/server.log); playing offline" >&2
    server_pid=
  fi
fi
build-play/platform/desktop/flyfeast "${server_args[@]}" "$@"
