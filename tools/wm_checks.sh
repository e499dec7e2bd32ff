#!/usr/bin/env bash
# Checks of the program's windows that only a real window manager can show:
# stacking, focus, minimising, and the open dialog as typed into by a user.
#
# Starts a private virtual X display with openbox, drives the real program by
# mouse and keyboard with xdotool and reads the windows' state with xprop and
# xwininfo.  Prints one line per check, PASS or FAIL, and exits 1 if any failed.
#
#   bash tools/wm_checks.sh              # uses build/bin/ostrelo
#   OSTRELO=other/bin/ostrelo bash tools/wm_checks.sh
#   SHOTS=docs/screenshots/wm bash tools/wm_checks.sh   # also writes its pictures there
#
# Needs Xvfb, openbox, xdotool, x11-utils and python3 (and ImageMagick for SHOTS).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${OSTRELO:-$root/build/bin/ostrelo}

for tool in Xvfb openbox xdotool xwininfo xprop python3; do
  command -v "$tool" >/dev/null || { echo "wm_checks: $tool is missing" >&2; exit 2; }
done
[ -x "$program" ] || { echo "wm_checks: no program at $program (build it first)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check NAME CONDITION-RESULT(0 = pass) [DETAIL]
  if [ "$2" -eq 0 ]; then echo "PASS  $1"; else echo "FAIL  $1${3:+ ($3)}"; failures=$((failures + 1)); fi
}

# --- pictures -----------------------------------------------------------------
# 8-bit grey BMP files: a black frame on white, each of its own size.
write_bmps() {
  python3 - "$@" <<'EOF'
import struct, sys
for i, path in enumerate(sys.argv[1:]):
    w, h = 96 + 2 * i, 64 + i
    pixels = bytes(0 if 8 <= x < w - 8 and 8 <= y < h - 8 and not (24 <= x < w - 24 and 20 <= y < h - 20)
                   else 255 for y in range(h) for x in range(w))
    stride = (w + 3) // 4 * 4
    rows = b''.join(pixels[r * w:(r + 1) * w] + bytes(stride - w) for r in reversed(range(h)))
    palette = b''.join(bytes((g, g, g, 0)) for g in range(256))
    offset = 14 + 40 + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(rows), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    open(path, 'wb').write(head + info + palette + rows)
EOF
}

# --- the display and the program ------------------------------------------------
start_display() {
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "wm_checks: Xvfb did not start" >&2; exit 2; }
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
}

start_program() {
  TMPDIR=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb "$program" >"$work/ostrelo.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  main=$(visible_named '^Ostrelo$' | head -n1)
  [ -n "$main" ] || { echo "wm_checks: the main window did not show" >&2; exit 2; }
}

stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}

# Ids of the visible windows whose title matches, waiting up to 10 s for one.
visible_named() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null && return
    sleep 0.1
  done
}

# The visible end boxes: "Ostrelo" windows other than the main one.
end_boxes() {
  xdotool search --onlyvisible --name '^Ostrelo$' 2>/dev/null | grep -vx "$main" || true
}

keys() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key --delay 60 "$@"
}

# open_typed PATH: Ctrl+A, the path typed over the preset name, Enter; true
# when the dialog closed.
open_typed() {
  keys ctrl+a
  local dialog
  dialog=$(visible_named '^Seleccione imagen a procesar...$' | tail -n1)
  [ -n "$dialog" ] || return 1
  sleep 0.5
  xdotool type --delay 60 "$1"
  xdotool key Return
  sleep 1
  if xdotool search --onlyvisible --name '^Seleccione imagen a procesar...$' >/dev/null 2>&1; then
    xdotool key Escape
    sleep 0.5
    return 1
  fi
}

# Position of a window in the window manager's stacking order, bottom 0.
stack_position() {
  local hex list
  hex=$(printf '0x%x' "$1")
  list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  local i=0
  for id in $list; do
    [ "$((id))" -eq "$((hex))" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo -1
}

above_main() { (($(stack_position "$1") > $(stack_position "$main"))); }
active_is_main() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# A click on the main window's view, as a user clicks to bring it forward.
click_main() {
  xdotool mousemove --window "$main" 300 300 click 1
  sleep 0.5
}

# shot NAME WINDOW...: with SHOTS set, the screen cropped to the windows' frames
# and BELOW more pixels under them.
shot() {
  [ -n "${SHOTS:-}" ] || return 0
  local name=$1 x0=100000 y0=100000 x1=0 y1=0 x y w h l r t b
  shift
  sleep 0.5
  for id in "$@"; do
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4}
      /Absolute upper-left Y/ {y = $4} /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}')
    x=$((x - l)) y=$((y - t)) w=$((w + l + r)) h=$((h + t + b))
    ((x < x0)) && x0=$x; ((y < y0)) && y0=$y
    ((x + w > x1)) && x1=$((x + w)); ((y + h > y1)) && y1=$((y + h))
  done
  ((x0 < 0)) && x0=0; ((y0 < 0)) && y0=0
  y1=$((y1 + ${BELOW:-0}))
  mkdir -p "$SHOTS"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -strip "$SHOTS/$name.png"
}

# --- the checks -----------------------------------------------------------------
start_display
pictures=$work/bmpsuite/g
mkdir -p "$pictures"
# Names of a folder where a typed path used to be lost: many sharing a start.
for name in pal1 pal1bg pal4 pal8 pal8-0 pal8nonsquare pal8os2 pal8rle pal8topdown pal8v4 pal8v5 \
            pal8w124 pal8w125 pal8w126 rgb16 rgb24 rgb32; do
  set -- "$@" "$pictures/$name.bmp"
done
write_bmps "$@"
set --

start_program
xdotool windowsize --sync "$main" 560 420 2>/dev/null || true
xdotool windowmove --sync "$main" 300 240 2>/dev/null || true

# 1. A typed path opens its file, the previous name preset.
typed_ok=0
for name in pal8 pal8w124 pal8-0 pal8os2; do
  open_typed "$pictures/$name.bmp" || { typed_ok=1; lost=$name; }
done
open_typed "pal8v4.bmp" || { typed_ok=1; lost=pal8v4; }
check "open dialog: typed absolute and relative paths open their files" $typed_ok "${lost:+lost $lost.bmp}"
if [ -n "${SHOTS:-}" ]; then
  keys ctrl+a
  open=$(visible_named '^Seleccione imagen a procesar...$' | tail -n1)
  sleep 0.5
  xdotool type --delay 20 "$pictures/pal8os2.bmp"
  shot open-typed-path "$open"
  xdotool key ctrl+a BackSpace
  # The file-type list: its popup is a window of its own, below the dialog's bottom.
  xdotool mousemove --window "$open" 320 $(($(xwininfo -id "$open" | awk '/^  Height:/ {print $2}') - 18)) click 1
  BELOW=40 shot open-filters "$open"
  xdotool key Escape Escape Escape
  sleep 0.5
fi

# 2. The progress window stays above the main window and leaves it the keys.
keys F5 F3
dialog=$(visible_named '^Progreso del algoritmo...$' | head -n1)
[ -n "$dialog" ] || { echo "wm_checks: no progress window" >&2; exit 2; }
sleep 0.5
active_is_main; check "progress window: shown without taking the focus" $?
keys F3
click_main
above_main "$dialog"; check "progress window: above the main window after a click on it" $?
shot progress-above-main "$main" "$dialog"
xdotool mousemove --window "$dialog" 100 150 click 1
sleep 0.5
active_is_main; check "progress window: a click on it leaves the main window active" $?

# 3. Minimised, it comes back with the next Stentiford run.
xdotool windowminimize --sync "$dialog" 2>/dev/null || xdotool windowminimize "$dialog"
sleep 0.5
iconic "$dialog"; minimised=$?
keys F4
for _ in $(seq 50); do [ -n "$(end_boxes)" ] && break; sleep 0.1; done
for box in $(end_boxes); do xdotool windowactivate --sync "$box" key Return; done
keys F12 F3 F3
sleep 1
restored=1
viewable "$dialog" && ! iconic "$dialog" && above_main "$dialog" && restored=0
check "progress window: minimised, then shown restored and above by the next run" \
  $((minimised | restored)) "$( ((minimised)) && echo 'could not minimise it')"
shot progress-restored "$main" "$dialog"
keys F4
sleep 1

# 4. Quick runs leave one end box, above the main window.
for _ in $(seq 20); do keys F12 F3 F4; done
sleep 2
boxes=$(end_boxes | wc -l)
[ "$boxes" -le 1 ] && [ "$boxes" -ge 1 ]; check "end boxes: one left after 20 quick runs" $? "$boxes open"
click_main
box=$(end_boxes | head -n1)
[ -n "$box" ] && above_main "$box"; check "end box: above the main window after a click on it" $?
[ -n "$box" ] && shot one-end-box "$main" $box
stop_program

echo "$failures failed"
[ "$failures" -eq 0 ]
