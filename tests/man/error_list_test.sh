#!/usr/bin/env bash
# The library's manual page lists exactly the error numbers the library's
# code names: a number added to the code cannot be left out of the page, and
# the page names none that nothing raises. The floating-point traps (process.cpp) have their
# own letter and list; the message table holds texts for numbers nothing
# raises, so neither is read.
# Usage: error_list_test.sh PAGE IOLIB_SOURCE_DIR
set -euo pipefail
page=$1
sources=$2
missing=0
named=$(ls "$sources"/*.cpp "$sources"/*.h "$sources"/zentra/*.h | grep -v -e '/messages\.cpp$' -e '/process\.cpp$' |
    xargs grep -hv '^[[:space:]]*//' | grep -oE '\b6[0-9]{3}\b' | sort -u)
for number in $named; do
    if ! grep -qx "\.B F$number" "$page"; then
        echo "F$number is named in the library's code but not listed in $page"
        missing=1
    fi
done
for number in $(sed -n 's/^\.B F\([0-9]*\)$/\1/p' "$page"); do
    if ! grep -qx "$number" <<<"$named"; then
        echo "F$number is listed in $page but the library's code does not name it"
        missing=1
    fi
done
[ $missing = 0 ] && echo "the page lists every error number the code names, and no other"
exit $missing
