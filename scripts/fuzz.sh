#!/usr/bin/env bash
# fuzz.sh [seconds]: builds the fuzz targets (in the test tree, which instruments
# everything for libFuzzer) and runs each for the given time (default 20 s) from
# a copy of its corpus, as many at once as there are cores.
# A crash fails the run with the target's report; the input that crashed is kept
# in build/test/fuzz/crashes/<target>/ and belongs in the target's corpus once mended.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
# The same runs each time unless asked otherwise (NOXA_FUZZ_SEED=0: a new seed each run).
seed="${NOXA_FUZZ_SEED:-1}"
tree="$root/build/test"
out="$tree/fuzz"
bash "$root/scripts/build.sh" test noxa_fuzz_targets
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# Only one-time allocations inside outside libraries are let through.
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# run_target name program corpus reader max_len: one run; its verdict goes to <crashes>/result.
run_target() {
    local name="$1" program="$2" corpus="$3" reader="$4" max_len="$5"
    local work="$out/corpus/$name" crashes="$out/crashes/$name"
    rm -rf "$work"
    mkdir -p "$work" "$crashes"
    local seeds s
    IFS=',' read -ra seeds <<< "$corpus"
    for s in "${seeds[@]}"; do cp -r "$s"/. "$work"/; done
    if (cd "$crashes" && NOXA_FUZZ_READER="$reader" "$program" -seed="$seed" -max_total_time="$seconds" \
            -timeout=20 -rss_limit_mb=3072 -max_len="$max_len" -print_final_stats=1 "$work" > "$crashes/log.txt" 2>&1); then
        echo "fuzz: $name for ${seconds} s: $(grep -E "^stat::number_of_executed_units|^Done" "$crashes/log.txt" | tr '\n' ' ')" \
            > "$crashes/result"
    else
        { tail -60 "$crashes/log.txt"; echo "fuzz: $name found a fault; the input is in $crashes"; } > "$crashes/result"
        return 1
    fi
}

jobs="$(nproc)"
names=()
running=0
failed=0
while IFS='|' read -r name program corpus reader max_len; do
    [ -n "$name" ] || continue
    names+=("$name")
    run_target "$name" "$program" "$corpus" "$reader" "${max_len:-8192}" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done < "$tree/fuzz-targets.txt"
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
for name in "${names[@]}"; do cat "$out/crashes/$name/result"; done
exit $failed
