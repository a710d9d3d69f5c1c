#!/usr/bin/env bash
# The real targets: 32-bit and 64-bit Windows (mingw-w64, tested under Wine, with their release
# zips) and 32-bit ARM Linux (arm-linux-gnueabihf, tested under qemu-arm), built side by side.
# Installs the cross compilers, Wine, qemu, and xboard with polyglot, Xvfb and Fairy-Max for the
# Windows UCI program's clocked game, when they are missing. The
# emulated ARM suite leaves out the tests labelled slow and the soak games. Ends with the sizes
# of the stripped library on each target.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
win32="$root/build-win32"
win64="$root/build-win64"
arm="$root/build-arm"
sysroot=/usr/arm-linux-gnueabihf
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Step 1. The tools, from Debian's packages; 32-bit Wine needs the i386 architecture.
source "$root/.ci/packages.sh"
if ! is_installed wine32:i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
install_missing mingw-w64 gcc-arm-linux-gnueabihf g++-arm-linux-gnueabihf qemu-user wine wine32:i386 wine64 libgtest-dev \
    xboard polyglot xvfb xauth fairymax python3

# Step 2. Every ARM program runs under qemu-arm named explicitly: CTest's emulator for the test
# programs, and the tests that start a program as a child put it before the program's path
# (tests/support/child_process.h), so that nothing is registered with the kernel.
export QEMU_LD_PREFIX=$sysroot
# The soak driver's games, process against process, are for the native build; emulated, they
# outrun their time limit.
arm_exclude='^soak_'
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Builds and tests one Windows target: its build directory and its processor.
windows() {
    cmake -S "$root" -B "$1" -G Ninja -DPOCKETKNIGHT_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$2.cmake"
    cmake --build "$1"
    local start=$(date +%s)
    ctest --test-dir "$1" -j "$jobs" --output-on-failure
    echo "Windows ($2) tests under Wine: $(($(date +%s) - start))s"
}

# Builds GoogleTest and the engine for ARM, then runs the suite under qemu-arm.
arm() {
    local toolchain="$root/cmake/arm-linux-gnueabihf.cmake"
    cmake -S /usr/src/googletest -B "$arm/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$arm/googletest-install"
    cmake --build "$arm/googletest" --target install
    # The tests asked for by name: a build-arm configured without them (the instruction count's, as
    # docs/performance.md has it) would otherwise keep them off and pass with none run.
    cmake -S "$root" -B "$arm" -G Ninja -DPOCKETKNIGHT_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DPOCKETKNIGHT_TESTS=ON -DGTest_DIR="$arm/googletest-install/lib/cmake/GTest"
    cmake --build "$arm"
    local start=$(date +%s)
    ctest --test-dir "$arm" -j "$jobs" -LE slow -E "$arm_exclude" --output-on-failure
    echo "ARM tests under qemu-arm: $(($(date +%s) - start))s"
}

# Step 3. The targets at once, each with its own log, shown when it ends.
windows "$win32" i686 >"$logs/windows.log" 2>&1 &
windows_pid=$!
arm >"$logs/arm.log" 2>&1 &
arm_pid=$!
windows "$win64" x86_64 >"$logs/windows64.log" 2>&1 &
windows64_pid=$!
windows_rc=0
arm_rc=0
windows64_rc=0
wait "$windows_pid" || windows_rc=$?
wait "$arm_pid" || arm_rc=$?
wait "$windows64_pid" || windows64_rc=$?
echo "==== Windows (i686, Wine): exit $windows_rc"
cat "$logs/windows.log"
echo "==== ARM (arm-linux-gnueabihf, qemu-arm): exit $arm_rc"
cat "$logs/arm.log"
echo "==== Windows (x86-64, Wine): exit $windows64_rc"
cat "$logs/windows64.log"

# Step 4. The stripped library on each target (and on this machine, when its build is there);
# a handheld gives it 64 KiB, so a larger one fails the step.
size_limit=65536
size_rc=0
size_of() { # strip-command file label
    [[ -f $2 ]] || return 0
    local copy="$logs/$(basename "$2").stripped" bytes
    "$1" -o "$copy" "$2" || { size_rc=1; return 0; }
    bytes=$(stat -c %s "$copy")
    printf '  %-44s %8d bytes\n' "$(basename "$2") ($3)" "$bytes"
    if ((bytes > size_limit)); then
        echo "  $(basename "$2") ($3) is over the $size_limit-byte limit" >&2
        size_rc=1
    fi
}
echo "==== stripped library sizes"
size_of i686-w64-mingw32-strip "$win32/pocketknight.dll" "Windows i686"
size_of x86_64-w64-mingw32-strip "$win64/pocketknight.dll" "Windows x86-64"
size_of arm-linux-gnueabihf-strip "$arm/libpocketknight.so" "Linux ARM 32-bit"
size_of strip "$root/build/libpocketknight.so" "Linux x86-64"

((windows_rc == 0 && arm_rc == 0 && windows64_rc == 0 && size_rc == 0))
