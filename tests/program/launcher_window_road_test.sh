#!/usr/bin/env bash
# The window road as a test, in folders of its own: the built launcher, client and stand-in game.
#   launcher_window_road_test.sh LAUNCHER_EXE CLIENT_DLL GAME_EXE GAME_WORLD_DLL SERVER_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/launcher" "$work/game"
cp "$1" "$2" "$work/launcher/"
cp "$3" "$4" "$work/game/"
port=$((27100 + RANDOM % 800))
QOR_ROAD_ADD=1 QOR_ROAD_GAME="$work/game/$(basename "$3")" \
  "$here/launcher_window_road.sh" "$work/launcher" "$5" "$port"
