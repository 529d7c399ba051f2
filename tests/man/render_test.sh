#!/usr/bin/env bash
# Renders each manual page as man does and fails on any warning the
# formatter gives. Skips (exit 77) where no formatter is installed.
set -euo pipefail
command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
status=0
for page in "$@"; do
    warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1 || true)
    if [ -n "$warnings" ]; then
        echo "$page:"
        echo "$warnings"
        status=1
    fi
done
[ $status = 0 ] && echo "every page renders without warnings"
exit $status
