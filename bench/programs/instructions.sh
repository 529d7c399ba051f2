#!/usr/bin/env bash
# Instructions per record of bulk_output.cpp's run, output to /dev/null,
# counted by callgrind for a base commit and for the tree side by side. The
# count is of the whole run, start-up included, divided by the records.
# Usage: bench/programs/instructions.sh [BASE_COMMIT]   (main by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/link_as_programs.sh"
base=${1:-main}
records=200000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/base"
git -C "$root" archive "$base" | tar -x -C "$work/base"
# Each side's library is built as the programs' preset builds it, and the
# bulk program linked as run.sh links it.
build_side() {
    local tree=$1 build=$2
    (cd "$tree" && cmake --preset programs -B "$build" >/dev/null)
    cmake --build "$build" -j4 --target iolib >/dev/null
    local link_args
    mapfile -t link_args < <(program_link_args "$tree")
    c++ -std=c++20 -O2 "${link_args[@]}" -I"$tree/iolib" -o "$build/bulk_output" \
        "$here/bulk_output.cpp" "$build/iolib/libiolib.a"
}
build_side "$work/base" "$work/base/build/programs"
build_side "$root" "$work/tree"

count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$2" "$1" >/dev/null 2>"$work/valgrind.$2"
    callgrind_annotate "$work/callgrind.$2" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}
for side in base tree; do
    if [ "$side" = base ]; then binary="$work/base/build/programs/bulk_output"; else binary="$work/tree/bulk_output"; fi
    total=$(count "$binary" "$side")
    printf '%-5s %12s instructions, %7.1f per record\n' "$side" "$total" "$(echo "$total / $records" | bc -l)"
done
