#!/usr/bin/env bash
# Fuzzes one target for a bounded time, starting from a scratch copy of its
# seed corpus so that the inputs it finds stay out of the source tree.
# Prints the last lines of the run, or all of it when the target failed.
# Usage: fuzz_for.sh TARGET SEED_DIRECTORY SECONDS
set -uo pipefail
target=$1
seeds=$2
seconds=$3
corpus=$(mktemp -d)
trap 'rm -rf "$corpus" "$corpus.log"' EXIT
cp "$seeds"/* "$corpus"/ 2>/dev/null
"$target" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 "$corpus" >"$corpus.log" 2>&1
status=$?
if [ "$status" -eq 0 ]; then tail -3 "$corpus.log"; else cat "$corpus.log"; fi
exit "$status"
