#!/bin/bash
# Screenshots of the commands that take a run to class, for docs/screenshots/:
# the skeleton over the picture, the methods side by side and the status line
# after an animation export. Drives the real program on a private X display.
#
#   bash tools/teaching_screenshots.sh     # uses build/bin/ostrelo
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${OSTRELO:-$root/build/bin/ostrelo}
out=$root/docs/screenshots
tool=teaching_screenshots setup_exit=1 key_delay=120
source "$root/tools/x_session.sh"
x_session_begin Xvfb openbox xdotool xwininfo xprop import convert

window_named() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "$tool: no window \"$1\"" >&2
  exit 1
}

shot() {
  local name=$1
  shift
  settle
  capture "$out/$name.png" 0 "$@"
  echo "  $name.png"
}

# Black shapes on cream: object at the starting threshold; the overlay shows
# the picture's own light and dark, pale.
convert -size 240x180 xc:'#fff4d8' -fill black \
  -draw "circle 56,60 56,20" -draw "rectangle 16,132 222,158" \
  -draw "rectangle 112,20 222,44" -draw "rectangle 154,20 180,114" "$work/shapes.png"
mkdir -p "$out"
start_display 1000 800
export TMPDIR=$work QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
"$program" "$work/shapes.png" >>"$work/ostrelo.log" 2>&1 &
pids+=($!)
main=$(window_named Ostrelo)
xdotool windowsize --sync "$main" 520 360 2>/dev/null || true
xdotool windowmove "$main" 0 0
settle

# Zhang-Suen to its end, then the skeleton over the picture.
keys F7 F3
sleep 0.5
keys F4
close_end_box
keys alt+v s
shot skeleton-overlay "$main"

# The five methods side by side, Stentiford against Zhang Suen below.
keys alt+v c
compare=$(window_named "Comparar métodos")
xdotool windowmove "$compare" 0 0
shot compare-methods "$compare"
xdotool windowactivate --sync "$compare" 2>/dev/null || true
xdotool key Escape

# Exportar animación...: the chosen name, then the status line.
keys alt+a e
dialog=$(window_named "Exportar animación")
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$work/pasos.gif"
xdotool key Return
for _ in $(seq 100); do [ -s "$work/pasos.gif" ] && break; sleep 0.1; done
shot export-status "$main"
