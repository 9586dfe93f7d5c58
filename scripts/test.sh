#!/usr/bin/env bash
# Sets up, builds the test tree and runs every test, then runs each fuzz target
# for a bounded time (NOXA_FUZZ_SECONDS, default 20; 0 skips them). Ends with
# the time each phase took, also when one fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
times=()
mark=$(date +%s)
begin=$mark
lap() {
    local now
    now=$(date +%s)
    times+=("$1 $((now - mark)) s")
    mark=$now
}
report() {
    local code=$?
    local IFS=','
    echo "phase times: ${times[*]}; total $(( $(date +%s) - begin )) s"
    exit $code
}
trap report EXIT

bash "$root/scripts/setup.sh"
lap setup
bash "$root/scripts/build.sh" test
lap build
# The tests get a temporary folder of their own, which they must leave as they
# found it; Qt's runtime folder would land there otherwise.
export TMPDIR="$root/build/test/tmp"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$root/build/test/runtime}"
mkdir -p "$TMPDIR" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
bash "$root/scripts/check-temp.sh" record "$root/build/test/temp-before.txt"
(cd "$root/build/test" && ctest --output-on-failure -j "$(nproc)")
bash "$root/scripts/check-temp.sh" check "$root/build/test/temp-before.txt"
lap tests
seconds="${NOXA_FUZZ_SECONDS:-20}"
if [ "$seconds" -gt 0 ]; then
    bash "$root/scripts/fuzz.sh" "$seconds"
    lap fuzz
fi
