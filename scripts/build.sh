#!/usr/bin/env bash
# build.sh release|test|bench [target...] : configure and build one of the build trees.
#   release: the optimised build the user runs; lays out dist/ at the project root.
#   test:    clang with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors: the tests,
#            the fuzz targets (instrumented for libFuzzer) and the benchmarks (built, not run) in one tree, with a
#            program folder of its own.
#   bench:   optimised, the benchmarks and what they run, with a program folder of its own.
# Without targets the whole tree is built (for bench: every benchmark).
# NOXA_JOBS caps the parallel compiler runs (all cores by default), for
# machines where several trees build at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"
shift || true
jobs="${NOXA_JOBS:-$(nproc)}"
case "$kind" in
    release)
        cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DNOXA_TESTS=OFF -DNOXA_BENCHMARKS=OFF >/dev/null
        ;;
    test)
        cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
              -DNOXA_SANITIZE=ON -DNOXA_FUZZ=ON -DNOXA_TESTS=ON -DNOXA_BENCHMARKS=ON \
              -DNOXA_WERROR=ON >/dev/null
        ;;
    bench)
        cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DNOXA_TESTS=ON -DNOXA_BENCHMARKS=ON -DNOXA_DIST="$root/build/bench/dist" >/dev/null
        [ $# -gt 0 ] || set -- noxa_benchmarks
        ;;
    *)
        echo "usage: build.sh release|test|bench [target...]" >&2
        exit 2
        ;;
esac
cmake --build "$root/build/$kind" -j "$jobs" ${1:+--target "$@"}
