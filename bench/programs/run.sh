#!/usr/bin/env bash
# Compares the built programs with C programs that do the same work at the
# least cost: a zentra2 run on one input line against a static C program
# making the same system calls, and bulk formatted output through the
# library against snprintf and one write per record, against {fmt}'s
# compiled format_to and one write per record (when Debian's libfmt-dev
# is there), and against the floor of the same write of a constant record
# alone. Builds what it
# compares; run from anywhere. Each comparison runs in rounds (three by
# default) and reports the median of the rounds with their spread (min to
# max).
# Usage: bench/programs/run.sh [RUNS [BULK_RUNS [ROUNDS]]]   (runs of each
# program per round: of the start-up comparison, 2000 by default, and of
# the bulk ones, 21 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/link_as_programs.sh"
runs=${1:-2000}
bulk_runs=${2:-21}
rounds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --preset programs -S "$root" >/dev/null
cmake --build "$root/build/programs" --target zentra2 iolib >/dev/null
cc -O2 -static -o "$work/startup_baseline" "$here/startup_baseline.c"
# The bulk pair in two shapes: 200,000 records of two F10.2 values and an
# I7, and the 100,000 records of two F10.2 values that earlier figures were
# taken with. The library's side is linked as the programs are, with the
# same link options.
build_bulk_pair() {
    local suffix=$1
    shift
    cc -O2 -static "$@" -o "$work/bulk_baseline$suffix" "$here/bulk_baseline.c"
    local link_args
    mapfile -t link_args < <(program_link_args "$root")
    c++ -std=c++20 -O2 "$@" "${link_args[@]}" -I"$root/iolib" -o "$work/bulk_output$suffix" \
        "$here/bulk_output.cpp" "$root/build/programs/iolib/libiolib.a"
}
build_bulk_pair ""
build_bulk_pair _two_reals -DRECORDS=100000 -DWITH_INTEGER=0
cc -O2 -static -o "$work/bulk_constant" "$here/bulk_constant.c"
with_fmt=false
if [ -f /usr/include/fmt/compile.h ]; then
    with_fmt=true
    c++ -std=c++20 -O2 -static -DFMT_HEADER_ONLY -o "$work/bulk_fmt" "$here/bulk_fmt.cpp"
fi
c++ -std=c++20 -O2 -I"$root/iolib" -o "$work/long_record" "$here/long_record.cpp" \
    "$root/build/programs/iolib/libiolib.a"
c++ -std=c++20 -O2 -pthread -I"$root/iolib" -o "$work/thread_output" "$here/thread_output.cpp" \
    "$root/build/programs/iolib/libiolib.a"
cp "$root/build/programs/bin/zentra2" "$work/zentra2"
# Static, so that its own small footprint, which a child inherits until it
# execs, stays below what the programs measured use.
cc -O2 -static -o "$work/compare" "$here/compare.c"

# The median of some values, one a line, with their spread (min to max).
median_and_spread() {
    sort -g | awk -v format="$1" '{ v[NR] = $1 } END {
        printf format " (" format " to " format ")", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
summary() {
    awk -v column="$1" '{ print $column }' "$2" | median_and_spread "%.1f"
}
ratio_summary() {
    awk -v a="$1" -v b="$2" '{ print $a / $b }' "$3" | median_and_spread "%.2fx"
}

compare_rounds() {
    local title=$1 count=$2 input=$3 output=$4 a=$5 b=$6
    local figures="$work/figures.$a"
    : >"$figures"
    echo "== $title ($rounds rounds of $count runs each, alternating)"
    for round in $(seq "$rounds"); do
        "$work/compare" "$count" "$input" "$output" "$work/$a" "$work/$b" >"$work/round"
        sed -n 's/^figures: //p' "$work/round" >>"$figures"
    done
    printf '%-24s wall us %-28s peak RSS KiB %s\n' "$a" "$(summary 1 "$figures")" "$(summary 3 "$figures")"
    printf '%-24s wall us %-28s peak RSS KiB %s\n' "$b" "$(summary 2 "$figures")" "$(summary 4 "$figures")"
    printf '%-24s wall    %-28s peak RSS     %s\n' "ratio A/B" "$(ratio_summary 1 2 "$figures")" \
        "$(ratio_summary 3 4 "$figures")"
}

printf '  1.5  2.25\n' >"$work/line"
compare_rounds "start-up: one zentra2 run from a file" "$runs" "$work/line" "$work/out" \
    zentra2 startup_baseline
# Each output against each peer in turn: snprintf, {fmt}, the constant
# floor.
peers="bulk_baseline bulk_constant"
if $with_fmt; then
    peers="bulk_baseline bulk_fmt bulk_constant"
fi
for peer in $peers; do
    compare_rounds "bulk output: 200,000 records of two F10.2 values and an I7 to /dev/null" "$bulk_runs" \
        /dev/null /dev/null bulk_output "$peer"
    compare_rounds "bulk output: the same to a file" "$bulk_runs" /dev/null "$work/bulk_file" bulk_output "$peer"
done
# A reader drains the pipe; a second writer held open keeps it from seeing
# end of file between runs.
mkfifo "$work/fifo"
cat "$work/fifo" >/dev/null &
reader=$!
exec 3>"$work/fifo"
for peer in $peers; do
    compare_rounds "bulk output: the same to a pipe" "$bulk_runs" /dev/null "$work/fifo" bulk_output "$peer"
done
exec 3>&-
wait "$reader"
compare_rounds "bulk output: 100,000 records of two F10.2 values to /dev/null" "$bulk_runs" /dev/null /dev/null \
    bulk_output_two_reals bulk_baseline_two_reals

# Threads each writing their share of 4,000,000 records to a file unit of
# their own: the wall time of each count of threads against one thread's,
# the counts alternating within each round.
echo "== threads: 4,000,000 records split among 1, 2, 4 and 8 threads, one file unit each ($rounds rounds)"
mkdir -p "$work/threads"
: >"$work/thread_figures"
for round in $(seq "$rounds"); do
    line=""
    for threads in 1 2 4 8; do
        line="$line $("$work/thread_output" "$threads" "$work/threads")"
        rm -f "$work/threads"/out*
    done
    echo "$line" >>"$work/thread_figures"
done
for column in 1 2 3 4; do
    threads=$(echo 1 2 4 8 | cut -d' ' -f"$column")
    printf '%-24s wall ms %-28s ratio to one thread %s\n' "$threads thread(s)" \
        "$(summary "$column" "$work/thread_figures")" "$(ratio_summary "$column" 1 "$work/thread_figures")"
done

# One record of 300 MiB to a file: its text copied by put_item, left in
# place, and fwrite of the same bytes, alternating within each of 5
# rounds. The file is in memory (/dev/shm when there is one), so that the
# figure is the library's and not the disk's.
echo "== one record of 300 MiB to a file in memory (5 rounds)"
long_dir="$work"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then long_dir=$(mktemp -d /dev/shm/long_record.XXXXXX); fi
: >"$work/long_figures"
for _ in 1 2 3 4 5; do
    line=""
    for how in unit in_place fwrite; do
        line="$line $("$work/long_record" "$how" 300 "$long_dir/record" | awk '{ print $2 }')"
    done
    echo "$line" >>"$work/long_figures"
done
[ "$long_dir" = "$work" ] || rmdir "$long_dir"
printf '%-24s wall ms %-28s ratio to fwrite %s\n' "put_item (copied)" "$(summary 1 "$work/long_figures")" \
    "$(ratio_summary 1 3 "$work/long_figures")"
printf '%-24s wall ms %-28s ratio to fwrite %s\n' "put_text_in_place" "$(summary 2 "$work/long_figures")" \
    "$(ratio_summary 2 3 "$work/long_figures")"
printf '%-24s wall ms %s\n' "fwrite" "$(summary 3 "$work/long_figures")"
