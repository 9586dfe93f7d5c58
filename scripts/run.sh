#!/usr/bin/env bash
# Sets up, builds the program folder dist/ and shows what it holds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" release
echo "Program folder: $root/dist"
(cd "$root/dist" && find . -type f | sort)
