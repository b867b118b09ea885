#!/usr/bin/env bash
# Takes the two pictures of the window in this folder from the real program
# under Xvfb: window.png as it starts, window-details.png after opening an
# effect palette, running the effect batch and unfolding the log.
# Needs xvfb, xdotool, x11-utils and imagemagick. The examples are copied
# first, so the batch marks the copies.
# Usage: docs/take-screenshots.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-build-run}/app/palette-flags"
display=:99

work=$(mktemp -d)
cp examples/*.pal examples/*.txt "$work"/
# The batch's undo journal goes to the work folder, not the user's.
export XDG_STATE_HOME="$work/state"
app=""
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
sleep 1

"$program" &
app=$!
window=""
for _ in $(seq 50); do
  window=$(xdotool search --name '^Palette flags$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5

geometry() { xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
shot() {
  read -r x y w h < <(geometry)
  import -window root "$work/root.png"
  convert "$work/root.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
click() {  # client x, y
  read -r x y _ _ < <(geometry)
  xdotool mousemove $((x + $1)) $((y + $2)) click 1
  sleep 1
}
choose() {  # types a name into the open file dialog
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
  sleep 1
}

shot docs/window.png
click 340 28;  choose "$work/effect.pal"   # Open...
click 30 259                              # Show details
click 340 92;  choose "$work/effect-batch.txt"  # Batch file...
shot docs/window-details.png
echo "wrote docs/window.png and docs/window-details.png"
