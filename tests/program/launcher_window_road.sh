#!/usr/bin/env bash
# The launcher's window driven as a player drives it, with real clicks and keys (xdotool) in the current X
# display and Wine prefix: the server list shows a local test game server, a favourite is added and kept
# after a restart, the nick is changed and saved, and Play downloads the server's pack and starts the game
# with the client, which joins the server.
#   launcher_window_road.sh FOLDER SERVER_EXE PORT [SHOTS]
# FOLDER holds qor_launcher.exe and qor_client_de.dll. QOR_ROAD_GAME names the game to use (else the launcher
# finds it through Steam); QOR_ROAD_ADD=1 types the server's address and adds it as a favourite (else the
# server listens at the default favourite's port). SHOTS, when given, gets a screenshot of each screen.
set -euo pipefail
folder=$1 server_exe=$2 port=$3 shots=${4:-}
wine=/usr/lib/wine/wine64
ini="$folder/qor.ini"
launcher_pid="" server_pid=""

fail() {
  echo "launcher road: $*" >&2
  exit 1
}
cleanup() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
# qor.ini in UTF-8, whether the profile functions keep it narrow or wrote it in UTF-16.
ini_text() {
  if [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$ini" | tr -d '\r'
  else
    tr -d '\r' <"$ini"
  fi
}
ini_has() { ini_text | grep -qx -- "$1"; }
source "$(dirname "${BASH_SOURCE[0]}")/launcher_x.sh"
shot() { [ -z "$shots" ] || import -window "$window" "$shots/$1.png"; }
# Xvfb has no window manager, so xdotool's notes about the input focus are only noise.
# The pointer rests a few frames before the press: an item under another one sees its hover a frame late.
click() {
  xdotool mousemove --window "$window" "$1" "$2" 2>/dev/null
  sleep 0.2
  xdotool click --window "$window" 1 2>/dev/null
  sleep 0.4
}
# Wine reads a typed capital or ':' without its Shift, so those go as key chords.
type_text() {
  local text=$1 c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case "$c" in
      [A-Z]) xdotool key --window "$window" "shift+${c,,}" 2>/dev/null ;;
      :) xdotool key --window "$window" shift+semicolon 2>/dev/null ;;
      *) xdotool type --window "$window" "$c" 2>/dev/null ;;
    esac
  done
  sleep 0.3
}
key() { xdotool key --window "$window" "$@" 2>/dev/null; sleep 0.3; }

start_launcher() {
  (cd "$folder" && QOR_STANDIN_RUN_MS=${QOR_STANDIN_RUN_MS:-8000} exec $wine qor_launcher.exe) &
  launcher_pid=$!
  window=""
  wait_for 60 find_window || fail "the launcher window did not appear"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 1.5
}
close_launcher() {
  # The game's window may have taken the focus: a click on an empty spot gives it back, as a player would.
  click 700 450
  key alt+F4
  wait_for 30 bash -c "! kill -0 $launcher_pid 2>/dev/null" || fail "the launcher did not close on Alt+F4"
  wait "$launcher_pid" || fail "the launcher closed with exit code $?"
  launcher_pid=""
}

# Where things are in the 1100 x 680 window at 96 dpi (its layout is in unscaled pixels).
favorites_tab=(410 165) address_box=(500 104) add_favorite=(845 104) first_row=(350 250) remove_first=(1024 248)
play=(945 557) servers_item=(60 153) settings_item=(60 199) nick_box=(640 155)

# The server's pack: one file big enough for the download screen to be seen.
packs="$folder/road-packs"
rm -rf "$packs" "$folder/dlc"
mkdir -p "$packs/cars"
head -c 8388608 /dev/urandom >"$packs/cars/car.sds"
$wine "$server_exe" --port "$port" --player Tommy --query "Lost Heaven Freeroam" "freeroam, cars, winter, 1940s" \
  --pack cars "$(winepath -w "$packs/cars")" --seconds 150 >"$folder/road-server.log" 2>&1 &
server_pid=$!
wait_for 30 grep -q listening "$folder/road-server.log" || fail "the test game server did not start"

{
  printf '[launcher]\r\nmaster_url=http://127.0.0.1:9/servers\r\nupdate_url=http://127.0.0.1:9/qor-client.json\r\n'
  [ -n "${QOR_ROAD_GAME:-}" ] && printf 'de_path=%s\r\n' "$(winepath -w "$QOR_ROAD_GAME")"
} >"$ini"
address="127.0.0.1:$port"

start_launcher
click "${favorites_tab[@]}"
if [ "${QOR_ROAD_ADD:-}" = 1 ]; then
  click "${address_box[@]}"
  type_text "$address"
  click "${add_favorite[@]}"
  wait_for 10 ini_has "favorite1=$address" || fail "the added favourite was not saved: $(ini_text)"
  # Kept after a restart: the list comes back with both rows, and removing the first leaves only it.
  close_launcher
  start_launcher
  click "${favorites_tab[@]}"
  click "${remove_first[@]}"
  shot restarted
  wait_for 10 ini_has "favorites=1" || fail "the favourites did not come back after a restart: $(ini_text)"
  ini_has "favorite0=$address" || fail "the kept favourite is not first: $(ini_text)"
fi
sleep 2.5  # a query round
shot list

click "${settings_item[@]}"
click "${nick_box[@]}"
key ctrl+a BackSpace
type_text "Vito"
wait_for 10 ini_has "name=Vito" || fail "the nick was not saved: $(ini_text)"
shot settings
click "${servers_item[@]}"

click "${first_row[@]}"
shot details
click "${play[@]}"
sleep 1
shot download
# The pack arrives whole, then the game starts with the client, which joins with the new nick.
wait_for 90 grep -q "hello from connection .* name 'Vito'" "$folder/road-server.log" ||
  fail "the client did not join: $(tr -d '\r' <"$folder/road-server.log")"
grep -q "pack list asked: 1 pack" "$folder/road-server.log" || fail "the pack list was never asked for"
cmp -s "$packs/cars/car.sds" "$folder/dlc/127.0.0.1_$port/cars/car.sds" || fail "the pack file did not arrive whole"
ini_text | grep -q "^dir=.*[\\/]dlc[\\/]127\.0\.0\.1_$port\$" || fail "the pack folder was not handed on: $(ini_text)"
ini_has "host=127.0.0.1" && ini_has "port=$port" || fail "the server target was not written: $(ini_text)"
sleep 1
shot playing
# The stand-in game ends by itself (QOR_STANDIN_RUN_MS); the launcher is closed once it has.
game_log="$(dirname "$(winepath -u "$(ini_text | sed -n 's/^de_path=//p')")")/standin_game.log"
wait_for 60 grep -q 'message loop ended' "$game_log" || fail "the game did not end: no end in $game_log"
"$(dirname "$0")/../../tools/standin-faults" "$(dirname "$game_log")/standin_calls.log" || fail "the game faulted"
close_launcher
echo "launcher road: list, favourite, nick, pack download and the game's start all passed"
