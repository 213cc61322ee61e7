#!/usr/bin/env bash
# Test fixture clean-up: ends the service started by start_service.sh (by its process id) and the
# wineserver of the tests' own prefix.
# Usage: stop_service.sh WORKDIR WINEPREFIX
work=$1 prefix=$2
if [ -f "$work/service.pid" ]; then
  kill "$(cat "$work/service.pid")" 2>/dev/null || true
  rm -f "$work/service.pid"
fi
[ -f "$prefix/system.reg" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
exit 0
