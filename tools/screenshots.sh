#!/usr/bin/env bash
# Screenshots of the real program for docs/screenshots/ and the README.
#
# Starts a private virtual X display with a small window manager, opens a test
# image in ostrelo by the keyboard (Ctrl+A, the path typed into the open
# dialog), then drives every method with the same keys a user would press and
# captures the windows; last, starts ostrelo again on a colour PNG named on its
# command line.  Re-runnable: each run rewrites docs/screenshots/*.png.
#
#   bash tools/screenshots.sh            # uses build/bin/ostrelo
#   OSTRELO=build-x/bin/ostrelo bash tools/screenshots.sh
#
# Needs Xvfb, openbox, xdotool, x11-utils, ImageMagick and python3
# (apt-get install xvfb openbox xdotool x11-utils imagemagick python3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${OSTRELO:-$root/build/bin/ostrelo}
out=$root/docs/screenshots
# Room for the main window and, right of it, the progress dialog or the end message.
screen_w=760 screen_h=420
tool=screenshots setup_exit=1 key_delay=80
source "$root/tools/x_session.sh"
x_session_begin Xvfb openbox xdotool xwininfo xprop import convert python3

# --- the test image -----------------------------------------------------------
# A disk, a "T" and a bar on white, 120 x 90, as an 8-bit palettized BMP.
make_test_image() {
  convert -size 120x90 xc:white +antialias -fill black \
    -draw "circle 28,30 28,10" -draw "rectangle 8,66 111,79" \
    -draw "rectangle 56,10 111,22" -draw "rectangle 77,10 90,57" \
    -depth 8 gray:"$work/shapes.gray"
  python3 "$root/tools/grey_bmp.py" 120 90 "$work/shapes.gray" "$1"
}

# The same shapes in dark blue on cream, with soft edges, as a PNG: what an
# editor or a screenshot gives.
make_colour_png() {
  convert -size 120x90 xc:'#fff4d8' -fill '#1c2f7a' \
    -draw "circle 28,30 28,10" -draw "rectangle 8,66 111,79" \
    -draw "rectangle 56,10 111,22" -draw "rectangle 77,10 90,57" "$1"
}

# A grey "photo": the shapes in dark grey on a light ground that darkens to the
# right, blurred and grainy. Threshold 1 shows it all white.
make_photo() {
  convert -size 120x90 -define gradient:direction=east gradient:'#e8e4dc'-'#9c988e' \
    -fill '#3a3e46' -draw "circle 28,30 28,10" -draw "rectangle 8,66 111,79" \
    -draw "rectangle 56,10 111,22" -draw "rectangle 77,10 90,57" \
    -blur 0x1.2 -attenuate 0.4 +noise Gaussian -colorspace Gray "$1"
}

# --- the windows --------------------------------------------------------------
# Ids of the visible windows with exactly this title, waiting up to 30 s for one.
windows_named() {
  local ids
  for _ in $(seq 300); do
    ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)
    [ -n "$ids" ] && { echo "$ids"; return; }
    sleep 0.1
  done
  echo "screenshots: no window \"$1\"" >&2
  exit 1
}

# The end message: the visible "Ostrelo" window that is not the main window.
wait_message_box() {
  local id
  for _ in $(seq 600); do
    for id in $(xdotool search --onlyvisible --name '^Ostrelo$' 2>/dev/null || true); do
      [ "$id" != "$main" ] && { echo "$id"; return; }
    done
    sleep 0.1
  done
  echo "screenshots: no end message" >&2
  exit 1
}

# shot NAME WINDOW...: the screen cropped to the smallest rectangle holding the
# windows, the first of them active.
shot() {
  local name=$1
  shift
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  settle
  capture "$out/$name.png" 0 "$@"
  echo "  $name.png"
}

# Places a window's frame at (x, y) on the screen, as a user would by dragging its title.
place() {
  local left right top bottom fx fy
  read -r left right top bottom < <(extents_of "$1")
  xdotool windowmove "$1" $(($2 + left)) $(($3 + top))
  for _ in $(seq 50); do
    read -r fx fy _ < <(frame_of "$1")
    ((fx == $2 && fy == $3)) && return
    sleep 0.1
  done
}

# drag X0 Y0 X1 Y1: drags with the left button, in main-window coordinates, in
# small moves so that the scroll bar follows the thumb; then parks the pointer.
drag() {
  xdotool mousemove --window "$main" "$1" "$2" mousedown 1
  for i in $(seq 10); do
    xdotool mousemove --window "$main" $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.05
  done
  xdotool mouseup 1 mousemove $((screen_w - 1)) $((screen_h - 1))
}

# Presses the Auto button: it sits 334 to 292 pixels left of the main
# window's right edge, in the toolbar's band below the menu bar.
click_auto_button() {
  local width
  width=$(xwininfo -id "$main" | awk '/^  Width:/ {print $2}')
  xdotool mousemove --window "$main" $((width - 313)) 30 click 1
  xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
}

right_of_main() {
  local x y w h
  read -r x y w h < <(frame_of "$main")
  place "$1" $((x + w + 6)) "$y"
}

# --- menu commands ------------------------------------------------------------
# The keyboard opens a menu with its first item highlighted.
zoom() {
  local -A index=([25]=0 [50]=1 [100]=2 [200]=3 [400]=4 [600]=5 [800]=6)
  local downs=()
  for ((i = 0; i < index[$1]; i++)); do downs+=(Down); done
  keys alt+z "${downs[@]}" Return
}

# "Eje Central" is the second item of "Método"; its submenu holds the three metrics.
medial_axis() {
  local -A index=([cityblock]=0 [chessboard]=1 [euclidean]=2)
  local downs=()
  for ((i = 0; i < index[$1]; i++)); do downs+=(Down); done
  keys alt+m Down Right "${downs[@]}" Return
}

open_image() {
  keys ctrl+a
  local dialog
  dialog=$(windows_named 'Seleccione imagen a procesar...' | tail -n1)
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 20 "$1"
  xdotool key Return
  while xdotool search --onlyvisible --name '^Seleccione imagen a procesar...$' >/dev/null 2>&1; do sleep 0.1; done
}

# Fast forward until the end message shows; the medial axis halts at each of
# its stage boundaries, so it takes up to three.
run_to_end() {
  local id
  for _ in $(seq 20); do
    keys F4
    sleep 0.5
    for id in $(xdotool search --onlyvisible --name '^Ostrelo$' 2>/dev/null || true); do
      [ "$id" != "$main" ] && return
    done
  done
}

close_message_box() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key Return
  while xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; do sleep 0.1; done
}

# finish NAME: runs to the end, shoots the final image, closes the message.
finish() {
  run_to_end
  local box
  box=$(wait_message_box)
  place "$box" 480 300
  shot "$1" "$main"
  close_message_box "$box"
}

# --- the session --------------------------------------------------------------
mkdir -p "$out"
rm -f "$out"/*.png
make_test_image "$work/shapes.bmp"
start_display "$screen_w" "$screen_h"
# Settings of its own, so that every run starts as a first run and the user's stay untouched.
export TMPDIR=$work QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config

# start_program [FILE]: the program, sized and placed; sets $main and $program_pid.
start_program() {
  "$program" "$@" >>"$work/ostrelo.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  main=$(windows_named Ostrelo | tail -n1)
  xdotool windowsize --sync "$main" 460 330 2>/dev/null || true
  place "$main" 0 0
}
start_program
echo "writing $out"

open_image "$work/shapes.bmp"
shot zoom-100 "$main"
zoom 25;  shot zoom-25 "$main"
zoom 200; shot zoom-200 "$main"
zoom 400; shot zoom-400 "$main"
# The thumbs sit at the left and top ends of the bars of a 460 x 330 window.
drag 35 299 430 299
drag 451 75 451 280
shot zoom-400-scrolled "$main"
# Back to the top-left corner: a disabled bar keeps the thumb where it was.
drag 410 299 35 299
drag 451 265 451 75
zoom 200

# Stentiford: the start, then six passes, up to the second pass of the second
# iteration.
keys F5 F3
dialog=$(windows_named 'Progreso del algoritmo...')
right_of_main "$dialog"
for _ in 1 2 3 4 5 6; do keys F3; sleep 0.3; done
shot stentiford-mid-run "$main" "$dialog"
run_to_end
box=$(wait_message_box)
right_of_main "$box"
shot fin-del-algoritmo "$box" "$main"
place "$box" 480 300
shot stentiford-end "$main"
close_message_box "$box"

# Zhang-Suen: the start, then three passes, up to the first pass of the second
# iteration.
keys F12 F7 F3
for _ in 1 2 3; do keys F3; sleep 0.3; done
shot zhang-suen-mid-run "$main"
finish zhang-suen-end

# Medial axis, city-block: the border, then the grey distance map one object
# pixel per Step (1600 of the image's 3987); the skeleton at the end.
keys F12
medial_axis cityblock
keys F3 F3
shot axis-cityblock-border "$main"
xdotool key --delay 4 --repeat 1600 F3
shot axis-cityblock-mid-run "$main"
finish axis-cityblock-end

keys F12
medial_axis chessboard
keys F3
finish axis-chessboard-end

keys F12
medial_axis euclidean
keys F3
finish axis-euclidean-end

# Last, since a menu closed by the keyboard leaves the menu bar highlighted: the
# method menu with the "Eje Central" submenu open over the thresholded image.
keys F12 alt+m Down Right
shot menu-eje-central "$main"
xdotool key Escape Escape Escape

# The file menu with "Guardar imagen como..." highlighted: its prompt in the status line.
keys alt+a Down
shot menu-guardar "$main"
xdotool key Escape Escape

# Closed as a user would, then started on a colour PNG named on the command
# line: the picture thresholded, and Zhang-Suen's marks mid-run.
keys alt+F4
wait "$program_pid" 2>/dev/null || true
make_colour_png "$work/shapes.png"
start_program "$work/shapes.png"
# Threshold 1 keeps only pure black; the thumb dragged a quarter of the
# slider to the right (about 128) makes the blue shapes black.
drag 358 30 408 30
shot png-opened "$main"
keys F7 F3
for _ in 1 2 3; do keys F3; sleep 0.3; done
shot png-mid-run "$main"

# A grey photo named on the command line opens nearly white at threshold 1;
# the Auto button beside the slider sets Otsu's threshold.
keys alt+F4
wait "$program_pid" 2>/dev/null || true
make_photo "$work/photo.png"
start_program "$work/photo.png"
# Wide enough for the button beside the toolbar's; narrower, it steps aside.
xdotool windowsize --sync "$main" 560 330 2>/dev/null || true
click_auto_button
shot auto-threshold "$main"

# In English, as chosen under Ver > "Idioma / Language" in an earlier session:
# a Stentiford run paused with its template, then the View menu with the
# language submenu open.
keys alt+F4
wait "$program_pid" 2>/dev/null || true
mkdir -p "$XDG_CONFIG_HOME/Ostrelo"
printf '[General]\nlanguage=en\n' >"$XDG_CONFIG_HOME/Ostrelo/Ostrelo.conf"
start_program "$work/shapes.bmp"
keys F5 F3
dialog=$(windows_named 'Algorithm progress...')
right_of_main "$dialog"
for _ in 1 2 3 4; do keys F3; sleep 0.3; done
shot english-stentiford-mid-run "$main" "$dialog"
keys alt+v Down Right
shot english-menu-language "$main"
xdotool key Escape Escape Escape
