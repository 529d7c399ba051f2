#!/usr/bin/env bash
# The error sink sits at the bottom of the library: what a report needs
# from the layers above reaches it as arguments, never through an include.
# Fails when errors.h or errors.cpp includes any header of the library
# other than the few below it.
set -euo pipefail
library="$1"
allowed=" errors.h iolib.h platform.h decimal_digits.h "
status=0
for file in "$library/errors.h" "$library/errors.cpp"; do
    while read -r header; do
        if [[ "$allowed" != *" $header "* ]]; then
            echo "$(basename "$file") includes $header, a header of a layer above the errors"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
exit $status
