#!/usr/bin/env bash
# Input speed before and after: builds the library of a base commit (its
# tree as git holds it) and of this tree, links bench/input_speed/ against
# each, and runs every workload on both sides in alternating order, round
# by round, beside fscanf, sscanf, strtod and the from_chars floor on the
# same files. Reports medians with their spread (min to max) over the
# rounds, and the per-round ratios.
# Usage: bench/input_speed.sh [BASE_COMMIT [ROUNDS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$here/programs/link_as_programs.sh"
base=${1:-cb3c5be}
rounds=${2:-5}
work="$root/build/input_speed"
rm -rf "$work"
mkdir -p "$work/before_src"
git -C "$root" archive "$base" | tar -x -C "$work/before_src"
pin=""
if command -v taskset >/dev/null; then pin="taskset -c ${PIN_CPU:-2}"; fi

build_side() {
    local side=$1 src=$2
    cmake -S "$src" -B "$work/$side" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRA_TESTS=OFF >/dev/null
    cmake --build "$work/$side" --target iolib >/dev/null
    local lib="$work/$side/iolib/libiolib.a"
    c++ -std=c++20 -O2 -I"$src/iolib" -o "$work/input_speed_$side" "$here/input_speed/input_speed.cpp" "$lib"
    local link_args
    mapfile -t link_args < <(program_link_args "$src")
    c++ -std=c++20 -O2 "${link_args[@]}" -I"$src/iolib" -o "$work/console_f60_$side" \
        "$here/input_speed/console_f60.cpp" "$lib"
}
build_side before "$work/before_src"
build_side after "$root"
cc -O2 -static -o "$work/console_f60_c" "$here/input_speed/console_f60_baseline.c"

# The data, the same every run.
awk 'BEGIN { srand(20261226); for (i = 0; i < 1000000; ++i)
    printf "%10.2f%10.2f\n", rand() * 199998 - 99999, rand() * 199998 - 99999 }' >"$work/f2.txt"
awk 'BEGIN { srand(20261227); for (i = 0; i < 1000000; ++i) printf "%.15g\n", (rand() - 0.5) * 2e6 }' \
    >"$work/list1.txt"
awk 'BEGIN { srand(20261228); for (i = 0; i < 125000; ++i) { line = "";
    for (j = 0; j < 8; ++j) line = line sprintf(" %.15g", (rand() - 0.5) * 2e6); print line } }' \
    >"$work/list8.txt"
awk 'BEGIN { srand(20261229); for (i = 0; i < 1000000; ++i)
    printf "%8d%12.3f\n", int(rand() * 19999998) - 9999999, (rand() - 0.5) * 2e7 }' >"$work/recl.txt"
awk 'BEGIN { srand(20261230); for (i = 0; i < 100000; ++i) { m = "";
    n = 24 + int(rand() * 13); for (j = 0; j < n; ++j) m = m int(rand() * 10);
    p = 1 + int(rand() * (n - 1)); printf "%s%s.%sE%s%d\n", (rand() < 0.5 ? "-" : "+"),
    substr(m, 1, p), substr(m, p + 1), (rand() < 0.5 ? "-" : "+"), int(rand() * 40) } }' >"$work/f60.txt"

figures="$work/figures"
: >"$figures"
# One timed run: "<round> <name> <ms>".
timed() {
    local round=$1 name=$2
    shift 2
    local ms
    ms=$($pin "$@" | awk '{ print $2 }')
    echo "$round $name $ms" >>"$figures"
}
# A whole process, run 3 times in a row from its file: the total in ms.
timed_process() {
    local round=$1 name=$2 program=$3
    local start stop
    start=$(date +%s%N)
    for _ in 1 2 3; do $pin "$program" <"$work/f60.txt" >/dev/null || true; done
    stop=$(date +%s%N)
    echo "$round $name $(awk -v ns=$((stop - start)) 'BEGIN { printf "%.3f", ns / 3e6 }')" >>"$figures"
}
# The two sides in the round's order.
sides() {
    if (( $1 % 2 == 1 )); then echo "before after"; else echo "after before"; fi
}

# Each workload runs on both sides, in the round's order, with its peers
# right after, so that the ratios of a round compare runs made close
# together on a shared machine.
for round in $(seq "$rounds"); do
    echo "round $round of $rounds" >&2
    order=$(sides "$round")
    for side in $order; do timed "$round" "f2_$side" "$work/input_speed_$side" f2_unit "$work/f2.txt"; done
    timed "$round" f2_fscanf "$work/input_speed_after" f2_fscanf "$work/f2.txt"
    timed "$round" f2_floor "$work/input_speed_after" f2_floor "$work/f2.txt"
    for side in $order; do timed "$round" "list1_$side" "$work/input_speed_$side" list_unit "$work/list1.txt"; done
    timed "$round" list1_fscanf "$work/input_speed_after" list_fscanf "$work/list1.txt"
    timed "$round" list1_floor "$work/input_speed_after" list_floor "$work/list1.txt"
    for side in $order; do timed "$round" "list8_$side" "$work/input_speed_$side" list8_unit "$work/list8.txt"; done
    timed "$round" list8_fscanf "$work/input_speed_after" list_fscanf "$work/list8.txt"
    timed "$round" list8_floor "$work/input_speed_after" list_floor "$work/list8.txt"
    for side in $order; do timed "$round" "mem_$side" "$work/input_speed_$side" mem_read_from "$work/f2.txt"; done
    timed "$round" mem_sscanf "$work/input_speed_after" mem_sscanf "$work/f2.txt"
    timed "$round" mem_floor "$work/input_speed_after" mem_from_chars "$work/f2.txt"
    for side in $order; do
        timed "$round" "recl_limit_$side" "$work/input_speed_$side" recl_limit "$work/recl.txt"
        timed "$round" "recl_none_$side" "$work/input_speed_$side" recl_none "$work/recl.txt"
    done
    for side in $order; do timed_process "$round" "f60_$side" "$work/console_f60_$side"; done
    timed_process "$round" f60_c "$work/console_f60_c"
done

# The median of some values, one a line, with their spread (min to max).
median_and_spread() {
    sort -g | awk -v format="$1" '{ v[NR] = $1 } END {
        printf format " (" format " to " format ")", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
times_of() {
    awk -v name="$1" '$2 == name { print $3 }' "$figures" | median_and_spread "%.1f"
}
# The per-round ratio of two names.
ratio() {
    awk -v a="$1" -v b="$2" '$2 == a { x[$1] = $3 } $2 == b { y[$1] = $3 }
        END { for (r in x) print x[r] / y[r] }' "$figures" | median_and_spread "%.2fx"
}
echo "== ms per run, median (min to max) of $rounds rounds; sides alternate within a round"
for name in $(awk '{ print $2 }' "$figures" | sort -u); do
    printf '%-18s %s\n' "$name" "$(times_of "$name")"
done
echo "== ratios, median (min to max) of the per-round ratios"
for side in before after; do
    printf '%-7s f2 / floor      %s   f2 / fscanf      %s\n' "$side" \
        "$(ratio "f2_$side" f2_floor)" "$(ratio "f2_$side" f2_fscanf)"
    printf '%-7s list1 / floor   %s   list1 / fscanf   %s\n' "$side" \
        "$(ratio "list1_$side" list1_floor)" "$(ratio "list1_$side" list1_fscanf)"
    printf '%-7s list8 / floor   %s   list8 / fscanf   %s\n' "$side" \
        "$(ratio "list8_$side" list8_floor)" "$(ratio "list8_$side" list8_fscanf)"
    printf '%-7s mem / floor     %s   mem / sscanf     %s\n' "$side" \
        "$(ratio "mem_$side" mem_floor)" "$(ratio "mem_$side" mem_sscanf)"
    printf '%-7s recl limit / none %s\n' "$side" "$(ratio "recl_limit_$side" "recl_none_$side")"
    printf '%-7s f60 console / C %s\n' "$side" "$(ratio "f60_$side" f60_c)"
done
