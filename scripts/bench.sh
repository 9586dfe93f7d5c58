#!/usr/bin/env bash
# bench.sh [pattern]: sets up, builds the benchmarks in their optimised tree
# (build/bench) and runs each whose name matches the pattern (an extended
# regular expression; all by default). Each prints its floor beside its figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pattern="${1:-.}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" bench
export QT_QPA_PLATFORM=offscreen
while IFS='|' read -r name program; do
    [ -n "$name" ] || continue
    [[ "$name" =~ $pattern ]] || continue
    echo "bench: $name"
    "$program"
done < "$root/build/bench/bench-targets.txt"
