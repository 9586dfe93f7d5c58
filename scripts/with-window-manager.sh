#!/usr/bin/env bash
# with-window-manager.sh command [args...]: runs the command on an X display of
# its own (xvfb-run, 1366 x 768 at 100 dpi, so that the IDE scales; NOXA_SCREEN=<w>x<h> another size) with openbox
# managing its windows, for the tests that read where windows stand and how they are stacked.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 ${NOXA_SCREEN:-1366x768}x24 -dpi 100" bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    trap "kill $wm 2>/dev/null; wait $wm 2>/dev/null || true" EXIT
    QT_QPA_PLATFORM=xcb "$@"
' with-window-manager "$@"
