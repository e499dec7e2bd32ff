#!/usr/bin/env bash
# Screenshots of the whole window and each of its docks and dialogs, in
# Spanish and English, with the window at 1600 x 1000, 1200 x 750 and
# 640 x 480, for docs/screenshots/windows/. Each size gets a virtual screen
# of its own with openbox, the window filling it, so what a small screen shows
# is what is captured: the docks beside the picture, the progress and export
# windows placed clear of it, the titles as the window manager draws them.
#
#   bash tools/window_screenshots.sh        # uses build/bin/ostrelo
#
# Needs Xvfb, openbox, xdotool, x11-utils, ImageMagick and python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${OSTRELO:-$root/build/bin/ostrelo}
out=${OUT:-$root/docs/screenshots/windows}
tool=window_screenshots setup_exit=1 key_delay=120
source "$root/tools/x_session.sh"
x_session_begin Xvfb openbox xdotool xwininfo xprop import convert python3

# A ring beside a bar, 1280 x 800 shown at 25%: small on the screen, leaving
# the view room, and large enough that its export takes a moment to watch.
python3 - "$root/tools" "$work/shape.bmp" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from grey_bmp import write_grey_bmp
w, h = 1280, 800
def black(x, y):
    ring = 160 ** 2 <= (x - 400) ** 2 + (y - 400) ** 2 <= 340 ** 2
    return ring or (840 <= x <= 1200 and 120 <= y <= 680)
write_grey_bmp(sys.argv[2], w, h, bytes(0 if black(x, y) else 255 for y in range(h) for x in range(w)))
EOF
mkdir -p "$out"

visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1 || true; }

window_named() {
  local id
  for _ in $(seq 100); do
    id=$(visible "$1")
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "$tool: no window \"$1\"" >&2
  return 1
}

# The whole screen: the window fills it, the dialogs stand where they opened.
screen_shot() {
  settle
  import -window root "$work/screen.png"
  convert "$work/screen.png" -strip "$out/$1.png"
  echo "  $1.png"
}

for size in 1600x1000 1200x750 640x480; do
  width=${size%x*} height=${size#*x}
  start_display "$width" "$height"
  export TMPDIR=$work QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
  for language in es en; do
    if [ "$language" = es ]; then
      file=alt+a helpmenu=alt+u compare="alt+v c" export_title="Exportar animación" compare_title="Comparar métodos"
      help_title="Ayuda: los métodos" about_title="Acerca de Ostrelo"
    else
      file=alt+f helpmenu=alt+h compare="alt+v m" export_title="Export animation" compare_title="Compare methods"
      help_title="Help: the methods" about_title="About Ostrelo"
    fi
    name=$language-$size
    rm -rf "$work/config"
    mkdir -p "$work/config/Ostrelo"
    printf '[General]\nlanguage=%s\nmethod=0\nzoomPercent=25\nhistoryDockShown=true\nchartDockShown=true\ninspectorShown=true\n' \
      "$language" >"$work/config/Ostrelo/Ostrelo.conf"
    "$program" "$work/shape.bmp" >>"$work/ostrelo.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
    main=$(window_named Ostrelo)
    xdotool windowmove --sync "$main" 0 0 2>/dev/null || true
    xdotool windowstate --add MAXIMIZED_VERT,MAXIMIZED_HORZ "$main" 2>/dev/null ||
      xdotool windowsize --sync "$main" "$width" "$height" 2>/dev/null || true
    settle

    # A Stentiford run a few passes in, a pixel inspected: every dock and the
    # progress window, where the run placed it.
    keys F3 F3 F3 F3
    xdotool mousemove --window "$main" 60 150 click 1
    screen_shot "main-$name"

    # The run to its end, then exported: the export's progress as it runs.
    keys F4
    close_end_box
    keys "$file" e
    dialog=$(window_named "$export_title")
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    xdotool key ctrl+a
    xdotool type --delay 10 "$work/steps-$name.gif"
    xdotool key Return
    progress=""
    for _ in $(seq 100); do
      progress=$(visible "$export_title")
      [ -n "$progress" ] && break
      sleep 0.02
    done
    if [ -n "$progress" ]; then
      import -window root "$work/screen.png" && convert "$work/screen.png" -strip "$out/export-$name.png"
      echo "  export-$name.png"
    else
      echo "  export-$name.png: the export ended before its window could be seen" >&2
    fi
    for _ in $(seq 100); do [ -s "$work/steps-$name.gif" ] && break; sleep 0.1; done

    keys $compare
    compare_window=$(window_named "$compare_title")
    sleep 4
    screen_shot "compare-$name"
    xdotool windowactivate --sync "$compare_window" 2>/dev/null || true
    xdotool key Escape

    keys F1
    pages=$(window_named "$help_title")
    screen_shot "help-$name"
    xdotool windowactivate --sync "$pages" 2>/dev/null || true
    xdotool key Escape

    keys "$helpmenu" a
    about=$(window_named "$about_title")
    screen_shot "about-$name"
    xdotool windowactivate --sync "$about" 2>/dev/null || true
    xdotool key Escape

    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  done
done
