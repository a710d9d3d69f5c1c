#!/usr/bin/env bash
# Valgrind memcheck over whole conversations: the console host through start-up, a game with the
# engine playing, XBoard mode and bench, and the end-to-end tests of the robustness suite.
# Any memory error or leak fails the step.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${VALGRIND_BUILD_DIR:-$root/build-ci-valgrind}"  # VALGRIND_BUILD_DIR: somewhere else to build

source "$root/.ci/packages.sh"
install_missing valgrind  # Debian; needs root

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOCKETKNIGHT_WERROR=ON
cmake --build "$build" --target pocketknight_console robustness_tests host_tests

memcheck=(valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect
  --track-origins=yes --quiet)

echo "== console host: a game, XBoard mode"
printf 'help\nd\ne2e4\nsd 2\non\nd7d5\nundo\nundo\nst 0\non\noff\nnew\nxboard\nnew\nsd 2\npost\ne2e4\nhint\nundo\nremove\nforce\ne2e4\ngo\nquit\n' |
  "${memcheck[@]}" "$build/pocketknight" >/dev/null
echo "== console host: bench"
# The node count as recorded (the bench conversation of tests/transcripts).
bench_nodes=$(sed -n 's/^Nodes: //p' "$root/tests/transcripts/bench.out" | head -n 1)
printf 'bench\nd\nbye\n' | "${memcheck[@]}" "$build/pocketknight" | grep "^Nodes: $bench_nodes\$"
echo "== end-to-end tests"
"${memcheck[@]}" "$build/tests/host/host_tests" --gtest_brief=1
"${memcheck[@]}" "$build/tests/robustness/robustness_tests" --gtest_brief=1 \
  --gtest_filter='Input.*:Capacity.AConsoleGame*:Capacity.AnXBoardGame*:BookFile.*:-BookFile.MovesPast*'
