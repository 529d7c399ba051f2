#!/usr/bin/env bash
# Every error number the library's code names must have its entry in the
# library's manual page, so that a number added to the code cannot be left
# out of the page's list. The floating-point traps (process.cpp) have their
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
[ $missing = 0 ] && echo "every error number the code names is in the page"
exit $missing
