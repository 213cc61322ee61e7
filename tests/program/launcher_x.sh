# Sourced by the scripts that drive the launcher's window in an X display with xdotool.

wait_for() {  # seconds, command...
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}
# Sets `window` to the launcher's window, when there is one.
find_window() {
  window=$(xdotool search --name '^Tarvex$' 2>/dev/null | head -1 || true)
  [ -n "$window" ]
}
