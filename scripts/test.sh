#!/usr/bin/env bash
# Sets up, builds the test tree and runs every test, then runs each fuzz target
# for a bounded time (NOXA_FUZZ_SECONDS, default 20; 0 skips them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" test
cd "$root/build/test"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$root/build/test/runtime}" && mkdir -p -m 700 "$XDG_RUNTIME_DIR" # else Qt leaves $TMPDIR/runtime-$USER
bash "$root/scripts/check-temp.sh" record "$root/build/test/temp-before.txt"
ctest --output-on-failure -j "$(nproc)"
bash "$root/scripts/check-temp.sh" check "$root/build/test/temp-before.txt"
seconds="${NOXA_FUZZ_SECONDS:-20}"
if [ "$seconds" -gt 0 ]; then
    bash "$root/scripts/fuzz.sh" "$seconds"
fi
