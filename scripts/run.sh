#!/usr/bin/env bash
# Sets up, builds the program folder dist/ and starts Vantrel on the example
# project. Without a display it runs under xvfb-run; the IDE stays open until
# it is closed (or the command is interrupted).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release

# The program folder is read-only to the IDE: work on a copy of the example.
example="$root/dist/cfg/Templates/Blinker"
work="$root/build/example"
if [ ! -f "$work/Blinker/Blinker.vantrelprj" ]; then
    mkdir -p "$work"
    cp -r "$example" "$work/"
fi
project="$work/Blinker/Blinker.vantrelprj"
echo "Starting $root/dist/Vantrel on $project"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$root/dist/Vantrel" "$project"
fi
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$root/dist/Vantrel" "$project"
