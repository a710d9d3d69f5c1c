#!/bin/sh
# Prints the instructions one `bench` session executes per searched node: x86-64 counted by
# callgrind, 32-bit ARM counted under qemu-arm. Both counts are exact and repeatable, so two builds
# compare by them where wall-clock times would not. A benchmark, not a test: it checks nothing.
#
#   tools/speed/count_instructions.sh [x86-64-build-dir] [arm-build-dir]
#
# Defaults: build and build-arm. A target whose program is missing, or whose counter is not
# installed (valgrind; qemu-user, a C compiler and the arm-linux-gnueabihf sysroot), is left out.
# The ARM counter is this directory's qemu plugin, insn_count.c, which the script compiles into the
# ARM build directory when that copy is missing or older than its source.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
native=${1:-$root/build}
arm=${2:-$root/build-arm}
sysroot=/usr/arm-linux-gnueabihf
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

if [ -x "$arm/pocketknight" ] && command -v qemu-arm >/dev/null && [ -d "$sysroot" ]; then
    plugin=$arm/insn_count.so
    if [ ! "$plugin" -nt "$here/insn_count.c" ] || [ ! "$plugin" -nt "$here/qemu_plugin_api.h" ]; then
        "${CC:-cc}" -shared -fPIC -O2 -o "$plugin" "$here/insn_count.c"
    fi
    # qemu-arm refuses -plugin when it was built without plugin support: say why and stop.
    printf 'bench\nbye\n' | qemu-arm -L "$sysroot" -plugin "$plugin" "$arm/pocketknight" \
        >"$scratch/arm.out" 2>"$scratch/arm.err" || { cat "$scratch/arm.err" >&2; exit 1; }
    n=$(sed -n 's/^instructions: //p' "$scratch/arm.err")
    report arm "$n" "$scratch/arm.out"
else
    echo "arm: no $arm/pocketknight, no qemu-arm or no $sysroot, left out"
fi
