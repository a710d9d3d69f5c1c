#!/bin/sh
# Prints the instructions one `bench` session executes per searched node: x86-64 counted by
# callgrind, 32-bit ARM counted under qemu-arm. Both counts are exact and repeatable, so two builds
# compare by them where wall-clock times would not. A benchmark, not a test: it checks nothing.
#
#   tools/speed/count_instructions.sh [x86-64-build-dir] [arm-build-dir]
#
# Defaults: build and build-arm. A target whose program is missing, or whose counter is not
# installed (valgrind; qemu-user, gcc and the arm-linux-gnueabihf sysroot), is left out.
# The ARM counter lives beside this tree in ../shared/tools/arm-insn-count unless ARM_INSN_COUNT
# names its count.sh (as a work tree checked out elsewhere must).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
native=${1:-$root/build}
arm=${2:-$root/build-arm}
arm_count=${ARM_INSN_COUNT:-$root/../shared/tools/arm-insn-count/count.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Prints "label: N instructions, M nodes, N/M per node" from the count and the bench output.
report() { # label instructions bench-output-file
    nodes=$(sed -n 's/^Nodes: //p' "$3" | tail -n 1)
    # One bench session runs the search three times; "Nodes:" reports one search.
    awk -v label="$1" -v n="$2" -v nodes="$nodes" \
        'BEGIN { printf "%-8s %14.0f instructions  %8d nodes x 3  %7.1f per node\n", label, n, nodes, n / (3 * nodes) }'
}

if [ -x "$native/pocketknight" ] && command -v valgrind >/dev/null; then
    printf 'bench\nbye\n' | valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
        "$native/pocketknight" >"$scratch/x86.out" 2>"$scratch/x86.err"
    n=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$scratch/x86.err")
    [ -n "$n" ] || n=$(sed -n 's/.*I *refs: *\([0-9,]*\).*/\1/p' "$scratch/x86.err" | tr -d ,)
    report x86-64 "$n" "$scratch/x86.out"
else
    echo "x86-64: no $native/pocketknight or no valgrind, left out"
fi

if [ -x "$arm/pocketknight" ] && command -v qemu-arm >/dev/null && [ -f "$arm_count" ]; then
    printf 'bench\nbye\n' | "$arm_count" "$arm/pocketknight" >"$scratch/arm.out" 2>"$scratch/arm.err"
    n=$(sed -n 's/^arm instructions: //p' "$scratch/arm.err")
    report arm "$n" "$scratch/arm.out"
else
    echo "arm: no $arm/pocketknight, no qemu-arm or no counter at $arm_count, left out"
fi
