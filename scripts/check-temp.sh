#!/usr/bin/env bash
# check-temp.sh record|check <list file>
#   record: writes the entries of the temporary folder ($TMPDIR, or /tmp) into
#           the list file (which must lie outside that folder).
#   check:  fails, naming each one, when the folder holds entries that the
#           list file does not: what a test run created and left behind.
# What other programs keep there at the same moment (a compiler's files on a
# shared machine) shows up too: give such a run a TMPDIR of its own.
set -euo pipefail
usage() { echo "usage: check-temp.sh record|check <list file>" >&2; exit 2; }
[ $# -eq 2 ] || usage
mode="$1"
list="$2"
temp="${TMPDIR:-/tmp}"
temp="${temp%/}"
entries() { find "$temp" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort; }
case "$mode" in
    record)
        entries >"$list"
        ;;
    check)
        [ -f "$list" ] || { echo "check-temp.sh: no list $list (run record first)" >&2; exit 2; }
        left="$(entries | LC_ALL=C comm -13 "$list" -)"
        if [ -n "$left" ]; then
            echo "The tests left these entries in $temp:" >&2
            printf '%s\n' "$left" | sed "s|^|    $temp/|" >&2
            exit 1
        fi
        ;;
    *)
        usage
        ;;
esac
