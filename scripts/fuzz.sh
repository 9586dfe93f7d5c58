#!/usr/bin/env bash
# fuzz.sh [seconds]: builds the fuzz targets with clang and libFuzzer (build/fuzz)
# and runs each for the given time (default 20 s) from a copy of its corpus.
# A crash stops the run with the target's report; the input that crashed is kept
# in build/fuzz/crashes/<target>/ and belongs in the target's corpus once mended.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
# The same runs each time unless asked otherwise (NOXA_FUZZ_SEED=0: a new seed each run).
seed="${NOXA_FUZZ_SEED:-1}"
tree="$root/build/fuzz"
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DNOXA_FUZZ=ON -DNOXA_TESTS=OFF -DNOXA_BENCHMARKS=OFF >/dev/null
cmake --build "$tree" --target noxa_fuzz_targets -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# Only one-time allocations inside outside libraries are let through.
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
failed=0
while IFS='|' read -r name program corpus reader max_len; do
    [ -n "$name" ] || continue
    work="$tree/corpus/$name"
    crashes="$tree/crashes/$name"
    rm -rf "$work"
    mkdir -p "$work" "$crashes"
    IFS=',' read -ra seeds <<< "$corpus"
    for s in "${seeds[@]}"; do cp -r "$s"/. "$work"/; done
    echo "fuzz: $name for ${seconds} s"
    if ! (cd "$crashes" && NOXA_FUZZ_READER="$reader" "$program" -seed="$seed" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
            -max_len="${max_len:-8192}" -print_final_stats=1 "$work" > "$crashes/log.txt" 2>&1); then
        tail -60 "$crashes/log.txt"
        echo "fuzz: $name found a fault; the input is in $crashes"
        failed=1
    else
        grep -E "^stat::number_of_executed_units|^Done" "$crashes/log.txt" | tr '\n' ' '; echo
    fi
done < "$tree/fuzz-targets.txt"
exit $failed
