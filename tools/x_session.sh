# What the tools that drive the real program on a private virtual X display
# share; sourced, not run. The sourcing script sets `tool` (its name, for
# messages), `program` and `setup_exit` (its exit status when it cannot
# start), then calls x_session_begin with the commands it needs.

# x_session_begin COMMAND...: checks the commands and the program, makes the
# scratch folder $work and removes it, and stops every process in $pids, at exit.
x_session_begin() {
  local command
  for command in "$@"; do
    command -v "$command" >/dev/null || { echo "$tool: $command is missing" >&2; exit "$setup_exit"; }
  done
  [ -x "$program" ] || { echo "$tool: no program at $program (build it first)" >&2; exit "$setup_exit"; }
  work=$(mktemp -d)
  pids=()
  trap x_session_end EXIT
}

x_session_end() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# start_display WIDTH HEIGHT: Xvfb on a free display, with openbox on it.
start_display() {
  Xvfb -displayfd 5 -screen 0 "$1x$2x24" -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "$tool: Xvfb did not start" >&2; exit "$setup_exit"; }
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
}

# keys KEY...: sends keys to the main window ($main), $key_delay ms apart.
keys() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key --delay "$key_delay" "$@"
}

# Decoration widths of a window: left right top bottom.
extents_of() {
  xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}

# Outer rectangle of a window, title bar and borders included: x y width height.
frame_of() {
  local info left right top bottom
  info=$(xwininfo -id "$1")
  read -r left right top bottom < <(extents_of "$1")
  awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
    /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^  Width:/ {w = $2} /^  Height:/ {h = $2}
    END {print x - l, y - t, w + l + r, h + t + b}' <<<"$info"
}

# capture OUT EXTRA_BELOW WINDOW...: the screen cropped to the smallest
# rectangle holding the windows' frames, EXTRA_BELOW more pixels under them.
capture() {
  local out=$1 below=$2 x0=100000 y0=100000 x1=0 y1=0 x y w h
  shift 2
  for id in "$@"; do
    read -r x y w h < <(frame_of "$id")
    ((x < x0)) && x0=$x; ((y < y0)) && y0=$y
    ((x + w > x1)) && x1=$((x + w)); ((y + h > y1)) && y1=$((y + h))
  done
  ((x0 < 0)) && x0=0; ((y0 < 0)) && y0=0
  y1=$((y1 + below))
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -strip "$out"
}

# Waits until two captures of the screen in a row are the same: the program has
# finished painting.
settle() {
  local before="" now
  for _ in $(seq 50); do
    sleep 0.3
    now=$(import -window root rgb:- | md5sum)
    [ "$now" = "$before" ] && return
    before=$now
  done
}

# close_end_box: waits up to 30 s for a run's end box (an "Ostrelo" window
# other than $main) and closes it with Return.
close_end_box() {
  local box="" id
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --name '^Ostrelo$' 2>/dev/null || true); do
      [ "$id" != "$main" ] && box=$id
    done
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || return 0
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
}
