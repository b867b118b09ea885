#!/usr/bin/env bash
# Runs a Windows program under Wine: the cross build's emulator for its tests.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# PREFIX is the Wine prefix, made on first use. WINE names the wine binary
# (default /usr/lib/wine/wine64). The program's exit status is the script's.
set -uo pipefail
prefix=$1
shift
wine=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: their install prompts would wait for someone to click.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Windows are made on Wine's null graphics driver: they work with no
# display, and the tests wait for none to be mapped.
ready="$prefix/.null-graphics"
if [ ! -f "$ready" ]; then
  mkdir -p "$prefix"
  # Tests run in parallel; one of them makes the prefix, the others wait.
  # The lock is not handed down to Wine's own processes, which outlive us.
  (
    flock 9
    [ -f "$prefix/system.reg" ] || "$wine" wineboot --init 9>&- </dev/null >/dev/null 2>&1
    if [ ! -f "$ready" ]; then
      "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f 9>&- </dev/null >/dev/null 2>&1 &&
        touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi

# Wine starts processes of its own that live on (services, device drivers)
# and hold whatever they were handed. A pipe they held would never end for
# the reader (CTest), so the program writes to files, shown once it ends.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$wine" "$@" >"$out" 2>"$err"
status=$?
# A program that failed having written nothing never ran: on a busy machine
# Wine now and then fails to start one. A test that ran always says
# something (GoogleTest names what it runs), so one more start tells the two
# apart; the retry is said on standard error.
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine-run.sh: $1 ended with status $status having written nothing; started again" >&2
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
fi
# The C run time ends lines with CR LF; the test lists CTest reads must not
# carry the CR into the test names.
tr -d '\r' <"$out"
cat "$err" >&2
exit $status
