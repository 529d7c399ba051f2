#!/usr/bin/env bash
# Compares the built programs with C programs that do the same work at the
# least cost: a zentra2 run on one input line against a static C program
# making the same system calls, and bulk formatted output through the
# library against snprintf and one write per record. Builds what it
# compares; run from anywhere. Usage: bench/programs/run.sh [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" --target zentra2 iolib >/dev/null
cc -O2 -static -o "$work/startup_baseline" "$here/startup_baseline.c"
cc -O2 -static -o "$work/bulk_baseline" "$here/bulk_baseline.c"
c++ -std=c++20 -O2 -static -I"$root/iolib" -o "$work/bulk_output" "$here/bulk_output.cpp" \
    "$root/build/release/iolib/libiolib.a"
# Static, so that its own small footprint, which a child inherits until it
# execs, stays below what the programs measured use.
cc -O2 -static -o "$work/compare" "$here/compare.c"

printf '  1.5  2.25\n' >"$work/line"
echo "== start-up: one zentra2 run from a file ($runs runs each, alternating)"
"$work/compare" "$runs" "$work/line" "$work/out" "$root/build/release/bin/zentra2" "$work/startup_baseline"

echo "== bulk output: 100,000 records of two F10.2 values to /dev/null"
"$work/compare" 21 /dev/null /dev/null "$work/bulk_output" "$work/bulk_baseline"
echo "== bulk output: the same to a file"
"$work/compare" 21 /dev/null "$work/bulk_file" "$work/bulk_output" "$work/bulk_baseline"
# A reader drains the pipe; a second writer held open keeps it from seeing
# end of file between runs.
mkfifo "$work/fifo"
cat "$work/fifo" >/dev/null &
reader=$!
exec 3>"$work/fifo"
echo "== bulk output: the same to a pipe"
"$work/compare" 21 /dev/null "$work/fifo" "$work/bulk_output" "$work/bulk_baseline"
exec 3>&-
wait "$reader"
