#!/usr/bin/env bash
# Screenshots of the Inspector dock for docs/screenshots/why/.
#
# The program starts on a private virtual X display with the test image of
# tools/screenshots.sh named on its command line, the dock open and the zoom
# at 400% (remembered settings of its own); it is stepped with F3 and F4, and a
# pixel is clicked as a user would.  Re-runnable.
#
#   bash tools/why_dock_screenshots.sh      # uses build/bin/ostrelo
#
# Needs Xvfb, openbox, xdotool, x11-utils, ImageMagick and python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${OSTRELO:-$root/build/bin/ostrelo}
out=$root/docs/screenshots/why
tool=why_dock_screenshots setup_exit=1 key_delay=120
source "$root/tools/x_session.sh"
x_session_begin Xvfb openbox xdotool xwininfo xprop import convert python3

convert -size 120x90 xc:white +antialias -fill black \
  -draw "circle 28,30 28,10" -draw "rectangle 8,66 111,79" \
  -draw "rectangle 56,10 111,22" -draw "rectangle 77,10 90,57" \
  -depth 8 gray:"$work/shapes.gray"
python3 "$root/tools/grey_bmp.py" 120 90 "$work/shapes.gray" "$work/shapes.bmp"

start_display 1000 640
export TMPDIR=$work QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config

# session METHOD: the program on the shapes with METHOD chosen; sets $main.
session() {
  mkdir -p "$work/config/Ostrelo"
  printf '[General]\nmethod=%s\nzoomPercent=400\ninspectorShown=true\nwindowSize=@Size(980 600)\n' "$1" \
    >"$work/config/Ostrelo/Ostrelo.conf"
  "$program" "$work/shapes.bmp" >>"$work/ostrelo.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    main=$(xdotool search --onlyvisible --name '^Ostrelo$' 2>/dev/null | head -n1 || true)
    [ -n "$main" ] && break
    sleep 0.1
  done
  [ -n "$main" ] || { echo "$tool: no main window" >&2; exit 1; }
  xdotool windowmove "$main" 0 0
  sleep 1
}

# The view's top-left corner in the main window: below the menu bar and the toolbar.
view_x=2 view_y=50

# click_pixel X Y: a click on image pixel (X, Y) at 400%, the pointer left there.
click_pixel() {
  xdotool mousemove --window "$main" $((view_x + 4 * $1 + 2)) $((view_y + 4 * $2 + 2)) click 1
}

mkdir -p "$out"
echo "writing $out"

# Zhang-Suen, two passes shown: a pixel of the disk's top edge, which the
# north-west pass to come takes.
session 4
keys F3 F3 F3
click_pixel 28 11
settle
capture "$out/why-zhang-suen.png" 0 "$main"
echo "  why-zhang-suen.png"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true

# Euclidean medial axis at its end: the disk's centre and its
# nearest border pixels outlined.
session 3
# Fast forward until the end message shows (the medial axis halts at each of
# its stages); a Step after the end would start a run on the skeleton.
keys F3
ended=""
for _ in $(seq 20); do
  keys F4
  sleep 0.5
  for id in $(xdotool search --onlyvisible --name '^Ostrelo$' 2>/dev/null || true); do
    [ "$id" != "$main" ] && ended=$id
  done
  [ -n "$ended" ] && break
done
[ -n "$ended" ] || { echo "$tool: the run did not end" >&2; exit 1; }
xdotool windowactivate --sync "$ended" key Return 2>/dev/null || true
sleep 0.5
click_pixel 28 30
settle
capture "$out/why-axis-euclidean.png" 0 "$main"
echo "  why-axis-euclidean.png"
