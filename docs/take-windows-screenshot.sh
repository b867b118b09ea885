#!/usr/bin/env bash
# Takes window-windows.png in this folder: the Windows window, as the
# windows preset builds it, under Wine on Xvfb, after opening a copy of
# examples/texture.pal. Wine's X11 driver draws it in a prefix of its own,
# made and removed here; no window manager runs, so the picture has no frame.
# Needs wine64, xvfb, xdotool, x11-utils and imagemagick.
# Usage: docs/take-windows-screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
program="$(pwd)/${1:-build-windows}/app-win32/palette-flags.exe"
[ -f "$program" ] || { echo "no $program: cmake --build --preset windows first" >&2; exit 1; }
display=:98
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}

work=$(mktemp -d)
cp examples/texture.pal "$work"/
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The window's undo journals go to the work folder, not the user's.
export LOCALAPPDATA='C:\users\Public\Local'
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
"$wine" wineboot --init </dev/null >/dev/null 2>&1

# Wine shows the root folder as drive Z:.
"$wine" "$program" "Z:${work//\//\\}\\texture.pal" </dev/null >/dev/null 2>&1 &
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Palette flags$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
# Wine maps the window before its controls are painted.
sleep 2
read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
import -window root -crop "${w}x${h}+${x}+${y}" +repage docs/window-windows.png
echo "docs/window-windows.png: ${w}x${h}"
