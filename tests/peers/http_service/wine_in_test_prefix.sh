#!/usr/bin/env bash
# Runs a Windows test program in the HTTP(S) tests' own Wine prefix (created on first use).
# Listing the tests may be the prefix's first program: Wine's services start with it and would keep
# the runner's pipe open, so a warm-up program starts them with their output sent nowhere.
# winedbg is disabled so that a crashed program ends at once.
# Usage: wine_in_test_prefix.sh WINEPREFIX PROGRAM [ARGS...]
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
shift
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 </dev/null || true
  wineserver -w
fi
case " $* " in
  *" --gtest_list_tests "*) /usr/lib/wine/wine64 cmd.exe /c exit >/dev/null 2>&1 </dev/null || true ;;
esac
exec /usr/lib/wine/wine64 "$@"
