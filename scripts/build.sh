#!/usr/bin/env bash
# build.sh release|test : configure and build one of the two build trees.
#   release: the optimised build the user runs; lays out dist/ at the project root.
#   test:    AddressSanitizer and UndefinedBehaviorSanitizer, with tests; its own program folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-release}"
jobs="$(nproc)"
case "$kind" in
    release)
        cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
              -DNOXA_TESTS=OFF -DNOXA_BENCHMARKS=OFF >/dev/null
        cmake --build "$root/build/release" -j "$jobs"
        ;;
    test)
        cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
              -DNOXA_SANITIZE=ON -DNOXA_TESTS=ON -DNOXA_BENCHMARKS=ON >/dev/null
        cmake --build "$root/build/test" -j "$jobs"
        ;;
    *)
        echo "usage: build.sh release|test" >&2
        exit 2
        ;;
esac
