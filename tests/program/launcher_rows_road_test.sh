#!/usr/bin/env bash
# Two favourites with one address, clicked as a player clicks them (xdotool) in the current X display and Wine
# prefix: only the row clicked shows as selected, as the row colours of a screenshot tell.
#   launcher_rows_road_test.sh LAUNCHER_EXE
set -euo pipefail
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
launcher_pid=""
cleanup() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "launcher rows: $*" >&2
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/launcher_x.sh"
# The pointer rests before the press and leaves afterwards, so that no row shows only its hover.
click() {
  xdotool mousemove --window "$window" "$1" "$2" 2>/dev/null
  sleep 0.2
  xdotool click --window "$window" 1 2>/dev/null
  sleep 0.2
  xdotool mousemove --window "$window" "${away[@]}" 2>/dev/null
  sleep 0.5
}
# How much redder than green the window is at a point: the selection's tint is red, the rows' own colours grey.
redness() {
  import -window "$window" "$work/shot.png"
  convert "$work/shot.png" -format "%[fx:round(255*(p{$1,$2}.r-p{$1,$2}.g))]" info:
}
selected_rows() {
  local first second
  first=$(redness "${empty_cell[0]}" "${first_row[1]}")
  second=$(redness "${empty_cell[0]}" "${second_row[1]}")
  echo "$((first > 12 ? 1 : 0))$((second > 12 ? 1 : 0)) (redness $first, $second)"
}

# Where things are in the 1100 x 680 window at 96 dpi (its layout is in unscaled pixels).
favorites_tab=(410 165) first_row=(350 250) second_row=(350 290) empty_cell=(760) away=(120 420)

cp "$1" "$work/"
# Nobody answers at port 9: both rows show the address and "not responding", with an empty world cell.
printf '[launcher]\r\nmaster_url=http://127.0.0.1:9/servers\r\nupdate_url=http://127.0.0.1:9/qor-client.json\r\n' \
  >"$work/qor.ini"
printf 'favorites=2\r\nfavorite0=127.0.0.1:9\r\nfavorite1=127.0.0.1:9\r\n' >>"$work/qor.ini"
(cd "$work" && exec $wine qor_launcher.exe) &
launcher_pid=$!
window=""
wait_for 60 find_window || fail "the launcher window did not appear"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1.5
click "${favorites_tab[@]}"
[ "$(selected_rows | cut -c1-2)" = 00 ] || fail "a row is selected before any click: $(selected_rows)"
click "${second_row[@]}"
[ "$(selected_rows | cut -c1-2)" = 01 ] || fail "clicking the second row did not select it alone: $(selected_rows)"
click "${first_row[@]}"
[ "$(selected_rows | cut -c1-2)" = 10 ] || fail "clicking the first row did not select it alone: $(selected_rows)"
xdotool key --window "$window" alt+F4 2>/dev/null
wait_for 30 bash -c "! kill -0 $launcher_pid 2>/dev/null" || fail "the launcher did not close on Alt+F4"
wait "$launcher_pid" || fail "the launcher closed with exit code $?"
launcher_pid=""
echo "launcher rows: of two rows with one address, each is selected alone by its click"
