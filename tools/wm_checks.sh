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
tool=wm_checks setup_exit=2 key_delay=60
source "$root/tools/x_session.sh"
x_session_begin Xvfb openbox xdotool xwininfo xprop python3

failures=0
check() {  # check NAME CONDITION-RESULT(0 = pass) [DETAIL]
  if [ "$2" -eq 0 ]; then echo "PASS  $1"; else echo "FAIL  $1${3:+ ($3)}"; failures=$((failures + 1)); fi
}

# --- pictures -----------------------------------------------------------------
# 8-bit grey BMP files: a black frame on white, each of its own size.
write_bmps() {
  python3 - "$root/tools" "$@" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from grey_bmp import write_grey_bmp
for i, path in enumerate(sys.argv[2:]):
    w, h = 96 + 2 * i, 64 + i
    pixels = bytes(0 if 8 <= x < w - 8 and 8 <= y < h - 8 and not (24 <= x < w - 24 and 20 <= y < h - 20)
                   else 255 for y in range(h) for x in range(w))
    write_grey_bmp(path, w, h, pixels)
EOF
}

# --- the program ------------------------------------------------------------------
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
  local name=$1
  shift
  sleep 0.5
  mkdir -p "$SHOTS"
  capture "$SHOTS/$name.png" "${BELOW:-0}" "$@"
}

# --- the checks -----------------------------------------------------------------
start_display 1280 1024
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

# 5. Stop during a medial-axis run ends it: the worker passes its stage
#    boundaries without pausing, so the end box comes with no other command.
for box in $(end_boxes); do xdotool windowactivate --sync "$box" key Return; done
sleep 0.5
keys alt+m Down Right Return  # Método > Eje Central > 4-vecindad
sleep 0.5
keys F12 F3 F3 F3
sleep 1
keys F10
ended=1
for _ in $(seq 50); do [ -n "$(end_boxes)" ] && { ended=0; break; }; sleep 0.1; done
check "stop: a medial-axis run stopped mid-stage ends without another command" $ended
stop_program

# 6. Every dock at once, Spanish and English, at 1600 x 1000, 1200 x 750 and
#    640 x 480 under this window manager: none drawn over another or squeezed.
dock_test=${DOCK_LAYOUT_TEST:-$root/build/tests/shell/shell_dock_layout_test}
if [ -x "$dock_test" ]; then
  SHOTS=${SHOTS:+$SHOTS/../docks} TMPDIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb \
    "$dock_test" >"$work/docks.log" 2>&1
  docks=$?
  check "docks: every dock whole at three window sizes, both languages" $docks \
    "$(grep -m1 -A1 '^FAIL' "$work/docks.log" | tr '\n' ' ')"
else
  check "docks: the dock layout test is built" 1 "no $dock_test"
fi

# 7. The display goes away: the temporary file goes with the program.
leftover() { find "$work/gone" -name 'Qorvex*' 2>/dev/null | head -n1; }
mkdir -p "$work/gone"
write_bmps "$work/gone.bmp"
Xvfb -displayfd 6 -screen 0 800x600x24 -nolisten tcp 6>"$work/display2" 2>>"$work/xvfb.log" &
doomed=$!
for _ in $(seq 100); do [ -s "$work/display2" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display2")" TMPDIR=$work/gone XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb \
  "$program" "$work/gone.bmp" >"$work/gone.log" 2>&1 &
gone_pid=$!
for _ in $(seq 100); do [ -n "$(leftover)" ] && break; sleep 0.1; done
written=$([ -n "$(leftover)" ] && echo 0 || echo 1)
kill "$doomed"
for _ in $(seq 100); do kill -0 "$gone_pid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$gone_pid" 2>/dev/null && wait "$gone_pid" 2>/dev/null
removed=$([ -z "$(leftover)" ] && echo 0 || echo 1)
check "display closed: the temporary file is removed" $((written | removed)) \
  "$( ((written)) && echo 'never written' || echo "left: $(leftover)")"

echo "$failures failed"
[ "$failures" -eq 0 ]
