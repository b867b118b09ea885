#!/usr/bin/env bash
# The command line's batch over minimal palette files on Linux and under
# Wine: per run a fresh set of FILES files (a "PAL " FORM holding one
# 768-byte "CMAP") and a batch file listing each with flags 5 and value 300,
# the program timed from its start to its exit with its output in a file,
# then every file checked marked. Wine runs in a prefix of its own with one
# persistent server, started and warmed before the first run, stopped at the
# end; `--version` is timed too, for the start alone. With CPUS set (a
# taskset list such as 5), the server and every program run on those CPUs
# only: on a virtual machine a wake-up on another idle CPU can cost more
# than the call that waits for it, and a Wine call is a round trip to the
# server.
# Usage: [CPUS=LIST] bench/wine-cli-batch.sh LINUX_CLI WINDOWS_CLI_EXE [FILES] [RUNS]
set -euo pipefail
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
files=${3:-10000}
runs=${4:-3}
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}

work=$(mktemp -d /tmp/palette-flags-wine-bench-XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The Linux program's undo journals go there too, not to the user's own.
export XDG_STATE_HOME="$work/state"
pin=()
if [[ -n ${CPUS:-} ]]; then pin=(taskset -c "$CPUS"); fi
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT

write_set() {  # folder
  python3 - "$1" "$files" <<'PY'
import os, struct, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
palette = b"FORM" + struct.pack(">I", 780) + b"PAL " + b"CMAP" + struct.pack(">I", 768) + bytes(768)
with open(os.path.join(folder, "batch.txt"), "w") as batch:
    for i in range(count):
        with open(os.path.join(folder, "%05d.pal" % i), "wb") as f:
            f.write(palette)
        batch.write("5 300 %05d.pal\n" % i)
PY
}

check_set() {  # folder output
  python3 - "$1" "$2" "$files" <<'PY'
import os, sys
folder, output, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(count):
    with open(os.path.join(folder, "%05d.pal" % i), "rb") as f:
        if f.read()[20:23] != b"\x5f\x51\x2c":
            sys.exit("not marked: %05d.pal" % i)
lines = open(output, "rb").read().count(b"\n")
if lines != count + 1:
    sys.exit("%d lines of output, not %d" % (lines, count + 1))
PY
}

seconds() {  # command... ; prints the wall time, output to $work/out
  local start end
  start=$(date +%s%N)
  "$@" >"$work/out" 2>"$work/err" </dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"${pin[@]}" "$wineserver" -p
"${pin[@]}" "$wine" cmd /c exit >/dev/null 2>&1  # Wine's own services start with the first program

echo "| run | Linux batch | Wine batch | Wine / Linux | Linux --version | Wine --version |"
echo "|---|---|---|---|---|---|"
for run in $(seq 1 "$runs"); do
  write_set "$work/linux-$run"
  linux=$(seconds "${pin[@]}" "$linux_cli" batch "$work/linux-$run/batch.txt")
  check_set "$work/linux-$run" "$work/out"
  write_set "$work/wine-$run"
  windows=$(seconds "${pin[@]}" "$wine" "$windows_cli" batch "$work/wine-$run/batch.txt")
  check_set "$work/wine-$run" "$work/out"
  linux_start=$(seconds "${pin[@]}" "$linux_cli" --version)
  wine_start=$(seconds "${pin[@]}" "$wine" "$windows_cli" --version)
  echo "| $run | $linux s | $windows s | $(awk -v w="$windows" -v l="$linux" 'BEGIN { printf "%.1f", w / l }') | $linux_start s | $wine_start s |"
  rm -rf "$work/linux-$run" "$work/wine-$run"
done
