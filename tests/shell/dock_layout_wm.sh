#!/usr/bin/env bash
# The dock layout test under a real window manager: a private Xvfb display
# with openbox, the program's windows on the xcb platform, so the docks are
# placed, framed and sized as a desktop does it. Skipped (77) where Xvfb or
# openbox is missing.
#
#   bash tests/shell/dock_layout_wm.sh build/bin/shell_dock_layout_test
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:?the dock layout test program}
tool=dock_layout_wm setup_exit=77
source "$root/tools/x_session.sh"
x_session_begin Xvfb openbox
start_display 1600 1000

TMPDIR=$work XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$program"
